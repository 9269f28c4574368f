#pragma once
// The game's own X11 window, made before the 3D device and handed to it, so
// that the game decides where it goes: borderless on a monitor or on the
// host's rectangle, or a captioned window. It keeps an X connection of its
// own for placement and stacking. Input reaches the engine on the engine's
// own connection: selected there when the driver tells which connection that
// is (OpenGL), else passed on from this one (the software renderer).

#include "platform/WindowPlacement.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

struct _XDisplay;
union _XEvent;

namespace kelvane {

class GameWindow {
public:
    // nullptr when no X display can be opened.
    static std::unique_ptr<GameWindow> connect();
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    std::vector<Monitor> monitors() const;
    // Makes the window, not yet shown: with `openGl`, with the visual the
    // OpenGL driver will choose for `antiAlias` samples; else with the
    // screen's default visual, which the software renderer's images fit.
    // Returns false when it cannot be made.
    bool create(const WindowPlacement& placement, bool openGl, int antiAlias);
    unsigned long id() const { return window_; }

    // After the device is made on the window: with the engine's connection
    // (an X11 Display*) input events are selected on it, so that the engine
    // turns them into its own events; without it (nullptr) this connection
    // selects them and serviceEvents() passes them on to the engine. The
    // window is shown and placed once more.
    void adopt(void* engineDisplay);

    // Sets the window manager's icon from 32-bit ARGB pixels.
    void setIcon(const std::vector<std::uint32_t>& argb, unsigned width, unsigned height);

    // Above all other windows / below them, without moving, sizing or focusing.
    void bringToFront();
    void sendToBack();

    // Reads what the window system said on this connection: the window's
    // moves, the window manager's close request and (without the engine's
    // connection) the input, the last two passed on to the engine. Main
    // thread, before the engine reads its own events.
    void serviceEvents();
    // True from the moment the window's position changed (its size kept)
    // until it has been still for a moment, as far as serviceEvents() read.
    bool beingMoved() const;

private:
    GameWindow() = default;
    void changeState(const char* state, bool on);
    void setNormalHints(int left, int top, int gravity);
    void centreFrame();
    void readPosition();
    void passOn(_XEvent& e);

    ::_XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long colormap_ = 0;
    // The window the engine made inside ours on its own connection: events
    // sent to it with no mask reach that connection.
    unsigned long engineWindow_ = 0;
    bool passInput_ = false;
    WindowPlacement placement_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;  // last known, root coordinates
    std::chrono::steady_clock::time_point lastMove_{};
    bool moved_ = false;
    bool shown_ = false;  // mapped: moves count from then on
};

} // namespace kelvane
