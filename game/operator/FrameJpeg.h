#pragma once
// The trainee's picture for /frame.jpg: an RGB frame as the game read it back,
// scaled down to the page's width and compressed (libjpeg-turbo).

#include <cstdint>
#include <string>
#include <vector>

namespace kelvane {

// The byte order of a pixel: as a JPEG wants it, or as a frame buffer holds it.
enum class PixelLayout { Rgb, Bgra };

struct RgbFrame {
    int width = 0;
    int height = 0;
    bool bottomUp = false;            // OpenGL's read-back order: the first row is the bottom one
    PixelLayout layout = PixelLayout::Rgb;
    std::vector<std::uint8_t> pixels; // width * height * (3 or 4), rows packed

    int bytesPerPixel() const { return layout == PixelLayout::Rgb ? 3 : 4; }
    bool wellFormed() const
    {
        return width > 0 && height > 0 &&
               pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bytesPerPixel();
    }
};

// Box-filtered to at most `maxWidth` wide (the aspect kept), RGB, top row first.
RgbFrame scaledFrame(const RgbFrame& frame, int maxWidth);

class JpegEncoder {
public:
    JpegEncoder();
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    // Empty when the frame is empty or malformed, or the library fails.
    std::string encode(const RgbFrame& frame, int quality = 75);

private:
    void* handle_;
};

} // namespace kelvane
