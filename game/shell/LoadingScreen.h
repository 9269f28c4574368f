#pragma once
// The pulsing loading picture, after a round the small one over the
// results. While the loader thread builds a course it owns the engine's
// driver, so with OpenGL this screen draws with raw GL in the main context
// (state saved and restored around it); other drivers show nothing during
// the load.

#include <chrono>
#include <memory>

namespace irr::video {
class IVideoDriver;
} // namespace irr::video

namespace kelvane {

class GlCanvas;
class LoadingOverlay;

// The 4-second pulse of the loading picture's alpha.
class LoadingPulse {
public:
    // Advances by `seconds` of process clock; returns the phase 0..1.
    float advance(float seconds);
    float phase() const { return phase_; }

private:
    float phase_ = 0.f;
    float speed_ = 0.5f;
};

class LoadingScreen {
public:
    // On `driver`'s screen. With the small picture, `overlay` (may be null)
    // is drawn under it; its textures are copied now, while this thread
    // owns the driver.
    LoadingScreen(irr::video::IVideoDriver& driver, bool small, LoadingOverlay* overlay = nullptr);
    ~LoadingScreen();
    LoadingScreen(const LoadingScreen&) = delete;
    LoadingScreen& operator=(const LoadingScreen&) = delete;

    // One pass: black on the first, then the picture at the pulse's alpha.
    void draw(bool first);
    // The picture at full strength, once, for a load on the main thread.
    void drawStill();
    void present();
    void clear();

    // Where the picture goes on a screen of this size.
    static void placement(bool small, unsigned screenW, unsigned screenH, unsigned picW, unsigned picH,
                          int& x, int& y);

private:
    void drawPicture(float alpha);
    void drawOverlay(float seconds);

    irr::video::IVideoDriver& driver_;
    bool gl_ = false;
    unsigned texture_ = 0;
    unsigned texW_ = 0, texH_ = 0, picW_ = 0, picH_ = 0;
    int x_ = 0, y_ = 0;
    LoadingPulse pulse_;
    LoadingOverlay* overlay_ = nullptr;
    std::unique_ptr<GlCanvas> canvas_;
    std::chrono::steady_clock::time_point last_;
};

} // namespace kelvane
