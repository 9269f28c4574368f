#pragma once
// The picture on the trainee's screen, read back for the operator page,
// spread over a few frames: with OpenGL each frame reads one band of rows of
// the finished back buffer (at most kBandBytes of it), so no frame pays for
// a whole screen; the bands go into one picture that is complete after the
// last. A band is a plain copy out of the driver; the scaling and the JPEG
// are made on the server's thread. With another driver the engine's
// screenshot is taken whole.

#include <cstddef>
#include <cstdint>

#include "game/operator/FrameJpeg.h"

namespace irr::video { class IVideoDriver; }

namespace kelvane {

class FrameReadback {
public:
    // A band's size: about 0.3 ms of copying on Mesa's software GL.
    static constexpr std::size_t kBandBytes = 512 * 1024;
    static constexpr int kMaxBands = 16;

    explicit FrameReadback(irr::video::IVideoDriver* driver);

    // Starts a new picture at the next step (one under way is dropped).
    void start() { wanted_ = true; }
    bool busy() const { return band_ > 0 || wanted_; }

    // After the frame's drawing, before the swap: reads the next band. The
    // whole picture once the last band is in, otherwise empty.
    RgbFrame step();

private:
    RgbFrame screenshot();

    irr::video::IVideoDriver* driver_;
    bool gl_ = false;
    bool wanted_ = false;
    int band_ = 0;  // the next band to read; 0: none under way
    int bands_ = 1; // of the picture under way
    RgbFrame picture_;
};

} // namespace kelvane
