#pragma once
// Plain RGBA and coverage pictures in floating point, so that the generators
// can blend, blur and composite without rounding at every step. Nothing here
// knows the engine; ImageFiles.h turns a Raster into a PNG.

#include <cstdint>
#include <vector>

namespace kelvane::assetgen {

struct Colour {
    float r = 0, g = 0, b = 0, a = 1;
};

Colour rgb(int r, int g, int b, float a = 1.0f);
Colour mix(const Colour& x, const Colour& y, float t);

// Straight (not premultiplied) alpha, rows top to bottom.
class Raster {
public:
    Raster() = default;
    Raster(int width, int height, Colour fill = Colour{0, 0, 0, 0});

    int width() const { return width_; }
    int height() const { return height_; }
    Colour& at(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    const Colour& at(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    // Wraps around at the edges (for tiling textures).
    const Colour& wrapped(int x, int y) const;
    Colour sampleWrapped(float x, float y) const;

    // Porter-Duff "over" of one colour at one pixel, weighted by coverage.
    void blend(int x, int y, const Colour& c, float coverage = 1.0f);
    // Puts `top` over this picture with its top-left corner at (ox, oy).
    void composite(const Raster& top, int ox, int oy);

    // Quantised ARGB, alpha in the top byte.
    std::vector<std::uint32_t> argb() const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Colour> pixels_;
};

// One coverage channel (0..1): the shapes and glyph masks the pictures are
// built from, before they are coloured.
class Mask {
public:
    Mask() = default;
    Mask(int width, int height) : width_(width), height_(height), v_(static_cast<std::size_t>(width) * height, 0.0f) {}

    int width() const { return width_; }
    int height() const { return height_; }
    float& at(int x, int y) { return v_[static_cast<std::size_t>(y) * width_ + x]; }
    float at(int x, int y) const { return v_[static_cast<std::size_t>(y) * width_ + x]; }
    float get(int x, int y) const; // 0 outside

    void add(const Mask& other, int ox = 0, int oy = 0);     // union, clamped
    void subtract(const Mask& other, int ox = 0, int oy = 0); // cut out
    void multiply(const Mask& other);                        // intersection
    Mask blurred(float radius) const;                        // about Gaussian
    Mask dilated(float radius) const;                        // grows the shape
    Mask shifted(int dx, int dy) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<float> v_;
};

// Paints `colour` through `mask` (coverage times the colour's alpha).
void paint(Raster& target, const Mask& mask, const Colour& colour, int ox = 0, int oy = 0);
// Paints a colour chosen per pixel through `mask`.
template <typename ColourAt>
void paintWith(Raster& target, const Mask& mask, ColourAt colourAt, int ox = 0, int oy = 0) {
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
            const float m = mask.at(x, y);
            const int tx = x + ox, ty = y + oy;
            if (m <= 0.0f || tx < 0 || ty < 0 || tx >= target.width() || ty >= target.height()) continue;
            target.blend(tx, ty, colourAt(x, y), m);
        }
}

float clamp01(float v);
float smoothstep(float edge0, float edge1, float x);

} // namespace kelvane::assetgen
