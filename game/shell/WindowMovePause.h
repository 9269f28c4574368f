#pragma once
// The engine timer stands still while the player drags the game window (the
// race and the fade wait for the drop), and runs on afterwards unless the
// round stopped it meanwhile.

namespace kelvane {

class EngineTimer;

class WindowMovePause {
public:
    // `timer` outlives the pause.
    explicit WindowMovePause(EngineTimer& timer) : timer_(timer) {}

    // Once a frame, before the frame reads the timer.
    void update(bool windowMoving);
    // The round stopped the timer itself: it stays stopped after the move.
    void roundStoppedTimer() { paused_ = false; }

private:
    EngineTimer& timer_;
    bool paused_ = false;
};

} // namespace kelvane
