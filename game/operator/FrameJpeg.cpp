/*
 * Shrinks a frame by averaging blocks of pixels and compresses frames to JPEG through TurboJPEG.
 * The scaled result is packed RGB with the top row first, which the encoder takes directly; the
 * encoder also accepts unscaled BGRA or bottom-up frames. Malformed input gives an empty result in
 * both. One compressor handle serves all calls of an encoder.
 */
#include "game/operator/FrameJpeg.h"

#include <turbojpeg.h>

#include <algorithm>

namespace kelvane {

RgbFrame scaledFrame(const RgbFrame& in, int maxWidth)
{
    RgbFrame out;
    if (!in.wellFormed() || maxWidth <= 0) return out;
    const int bpp = in.bytesPerPixel();
    // Where red and blue sit in an input pixel.
    const int red = in.layout == PixelLayout::Rgb ? 0 : 2, blue = 2 - red;
    out.width = std::min(in.width, maxWidth);
    // 1920 x 1080 at a maximum of 640 becomes 640 x 360; a very flat picture keeps at least one
    // row.
    out.height = std::max(1, static_cast<int>(static_cast<long long>(in.height) * out.width / in.width));
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y) {
        const int y0 = static_cast<int>(static_cast<long long>(y) * in.height / out.height);
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(y + 1) * in.height / out.height));
        for (int x = 0; x < out.width; ++x) {
            // Neighbouring blocks meet without gap or overlap: 5 pixels onto 2 gives columns 0-1
            // and 2-4.
            const int x0 = static_cast<int>(static_cast<long long>(x) * in.width / out.width);
            const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<long long>(x + 1) * in.width / out.width));
            unsigned sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                // Rows are counted from the top, so a bottom-up frame is read from its far end.
                const int row = in.bottomUp ? in.height - 1 - sy : sy;
                const std::uint8_t* p = &in.pixels[(static_cast<std::size_t>(row) * in.width + x0) * bpp];
                for (int sx = x0; sx < x1; ++sx, p += bpp) {
                    sum[0] += p[red];
                    sum[1] += p[1];
                    sum[2] += p[blue];
                }
            }
            const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            std::uint8_t* q = &out.pixels[(static_cast<std::size_t>(y) * out.width + x) * 3];
            // Adding half the divisor rounds to nearest: a sum of 7 over 4 pixels gives 2, not 1.
            for (int c = 0; c < 3; ++c) q[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
        }
    }
    return out;
}

JpegEncoder::JpegEncoder() : handle_(tjInitCompress()) {}

JpegEncoder::~JpegEncoder()
{
    if (handle_) tjDestroy(static_cast<tjhandle>(handle_));
}

std::string JpegEncoder::encode(const RgbFrame& frame, int quality)
{
    if (!handle_ || !frame.wellFormed()) return {};
    // Left null so that the library allocates the buffer, which tjFree must release on failure as
    // well.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int flags = TJFLAG_FASTDCT | (frame.bottomUp ? TJFLAG_BOTTOMUP : 0);
    const int format = frame.layout == PixelLayout::Rgb ? TJPF_RGB : TJPF_BGRA;
    if (tjCompress2(static_cast<tjhandle>(handle_), frame.pixels.data(), frame.width,
                    frame.width * frame.bytesPerPixel(), frame.height, format, &jpeg, &size, TJSAMP_420, quality,
                    flags) != 0) {
        tjFree(jpeg);
        return {};
    }
    std::string out(reinterpret_cast<const char*>(jpeg), size);
    tjFree(jpeg);
    return out;
}

} // namespace kelvane
