#pragma once
// The engine timer stands still while the player drags the game window (the
// race and the fade wait for the drop), and runs on afterwards unless the
// round stopped it meanwhile.

namespace kelvane {

class WindowMovePause {
public:
    // Once a frame, before the frame reads the timer.
    void update(bool windowMoving);
    // The round stopped the timer itself: it stays stopped after the move.
    void roundStoppedTimer() { paused_ = false; }

private:
    bool paused_ = false;
};

} // namespace kelvane
