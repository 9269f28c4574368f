#pragma once
// The size of the X server's default screen, asked before the game's window
// exists.

namespace kelvane {

class ScreenSize {
public:
    // Width and height stay 0 when no display can be opened.
    ScreenSize();
    // Keeps its connection until destroyed: a server that resets when its
    // last client leaves (Xvfb) would otherwise refuse the engine's window
    // for a moment. Destroy it once the window is made.
    ~ScreenSize();
    ScreenSize(const ScreenSize&) = delete;
    ScreenSize& operator=(const ScreenSize&) = delete;

    unsigned width = 0;
    unsigned height = 0;

private:
    void* display_ = nullptr;
};

} // namespace kelvane
