/*
 * Copies the finished back buffer into a picture over several frames, or takes one whole
 * screenshot when the driver is not OpenGL. A request sets a flag; each later step reads one band
 * until the last, then moves the picture out to the caller. The band index doubles as the progress
 * state, with zero meaning that nothing is under way.
 */
#include "game/shell/FrameReadback.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <irrlicht.h>

#include <algorithm>

namespace kelvane {

FrameReadback::FrameReadback(irr::video::IVideoDriver* driver)
    : driver_(driver), gl_(driver && driver->getDriverType() == irr::video::EDT_OPENGL)
{
}

RgbFrame FrameReadback::step()
{
    // A start during a picture also passes this test, and the restart below then drops the bands
    // read so far.
    if (!driver_ || (!wanted_ && band_ == 0)) return {};
    if (!gl_) {
        wanted_ = false;
        return screenshot();
    }
    const irr::core::dimension2du screen = driver_->getScreenSize();
    const int width = static_cast<int>(screen.Width), height = static_cast<int>(screen.Height);
    // The request flag is left set, so a window without area only postpones the picture.
    if (width <= 0 || height <= 0) return {};
    if (wanted_ || picture_.width != width || picture_.height != height) {
        // A new picture, or the window changed size under the one under way.
        wanted_ = false;
        band_ = 0;
        picture_.width = width;
        picture_.height = height;
        picture_.bottomUp = true;
        picture_.layout = PixelLayout::Bgra;
        picture_.pixels.resize(static_cast<std::size_t>(width) * height * 4);
        // Rounded up, so a part band still counts: 1280 x 720 is 3686400 bytes, a little over 7
        // bands, and gets 8 of 90 rows each. Past kMaxBands the count stays and the bands grow
        // instead.
        bands_ = static_cast<int>(std::min<std::size_t>(kMaxBands, (picture_.pixels.size() + kBandBytes - 1) / kBandBytes));
    }
    // Bands from the bottom row up, as OpenGL counts rows.
    const int first = height * band_ / bands_, last = height * (band_ + 1) / bands_;
    // The pack alignment and read buffer are shared GL state, so both are put back after the read.
    // Rows of 4-byte pixels need no padding at alignment 4, which keeps the offset below exact.
    GLint alignment = 4, readBuffer = GL_BACK;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, first, width, last - first, GL_BGRA, GL_UNSIGNED_BYTE,
                 picture_.pixels.data() + static_cast<std::size_t>(first) * width * 4);
    glReadBuffer(static_cast<GLenum>(readBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    if (++band_ < bands_) return {};
    band_ = 0;
    RgbFrame done = std::move(picture_);
    // Leaves a fresh picture instead of a moved-from one for the next start.
    picture_ = RgbFrame{};
    return done;
}

RgbFrame FrameReadback::screenshot()
{
    irr::video::IImage* image = driver_->createScreenShot();
    if (!image) return {};
    RgbFrame f;
    const irr::core::dimension2du size = image->getDimension();
    f.width = static_cast<int>(size.Width);
    f.height = static_cast<int>(size.Height);
    const irr::video::ECOLOR_FORMAT format = image->getColorFormat();
    // A8R8G8B8 lies in memory as B, G, R, A on this byte order.
    if ((format == irr::video::ECF_A8R8G8B8 || format == irr::video::ECF_R8G8B8) &&
        image->getPitch() == size.Width * image->getBytesPerPixel()) {
        f.layout = format == irr::video::ECF_A8R8G8B8 ? PixelLayout::Bgra : PixelLayout::Rgb;
        const auto* data = static_cast<const std::uint8_t*>(image->lock());
        f.pixels.assign(data, data + static_cast<std::size_t>(image->getImageDataSizeInBytes()));
        image->unlock();
    } else {
        // Other formats, or rows with padding, go pixel by pixel into tightly packed RGB, the
        // frame's layout unless set otherwise.
        f.pixels.resize(static_cast<std::size_t>(f.width) * f.height * 3);
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const irr::video::SColor c = image->getPixel(static_cast<irr::u32>(x), static_cast<irr::u32>(y));
                std::uint8_t* q = &f.pixels[(static_cast<std::size_t>(y) * f.width + x) * 3];
                q[0] = static_cast<std::uint8_t>(c.getRed());
                q[1] = static_cast<std::uint8_t>(c.getGreen());
                q[2] = static_cast<std::uint8_t>(c.getBlue());
            }
    }
    // The screenshot belongs to the caller, so its reference is released on both paths before the
    // result is judged.
    image->drop();
    if (!f.wellFormed()) return {};
    return f;
}

} // namespace kelvane
