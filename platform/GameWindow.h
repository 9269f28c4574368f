#pragma once
// The game's own X11 window, made before the 3D device and handed to it, so
// that the game decides where it goes: borderless on a monitor or on the
// host's rectangle, or a captioned window. It keeps an X connection of its
// own for placement and stacking; the engine's connection gets the input.

#include "platform/WindowPlacement.h"

#include <chrono>
#include <memory>
#include <vector>

struct _XDisplay;

namespace kelvane {

class GameWindow {
public:
    // nullptr when no X display can be opened.
    static std::unique_ptr<GameWindow> connect();
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    std::vector<Monitor> monitors() const;
    // Makes the window, not yet shown, with the visual the OpenGL driver will
    // choose for `antiAlias` samples. Returns false when it cannot be made.
    bool create(const WindowPlacement& placement, int antiAlias);
    unsigned long id() const { return window_; }

    // After the device is made on the window: input events are selected on
    // the engine's connection (an X11 Display*), so that the engine turns
    // them into its own events; the window is shown and placed once more.
    void adopt(void* engineDisplay);

    // Above all other windows / below them, without moving, sizing or focusing.
    void bringToFront();
    void sendToBack();

    // Reads what the window system said on this connection; true from the
    // moment the window's position changes (its size kept) until it has
    // been still for a moment. Main thread.
    bool beingMoved();

private:
    GameWindow() = default;
    void changeState(const char* state, bool on);
    void readPosition();

    ::_XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long colormap_ = 0;
    WindowPlacement placement_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;  // last known, root coordinates
    std::chrono::steady_clock::time_point lastMove_{};
    bool moved_ = false;
};

} // namespace kelvane
