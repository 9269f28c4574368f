/*
 * Holds the pixel work for generated pictures: float colours with straight alpha in a Raster, and
 * single coverage values in a Mask. Shapes are combined, blurred or grown as masks, then painted
 * through into a raster, and the raster is finally packed to 8-bit ARGB. Blending, compositing and
 * mask joining clip at the target's borders, so shapes may hang over an edge. Wrapped reads
 * instead continue on the opposite side, for tiling pictures.
 */
#include "tools/assetgen/Raster.h"

#include <algorithm>
#include <cmath>

namespace kelvane::assetgen {

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

float smoothstep(float edge0, float edge1, float x) {
    // The edges must differ, as their distance is the divisor. Passing the larger edge first gives
    // a falling curve.
    const float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

Colour rgb(int r, int g, int b, float a) { return Colour{r / 255.0f, g / 255.0f, b / 255.0f, a}; }

// t is not clamped, so values outside 0..1 go beyond the two colours.
Colour mix(const Colour& x, const Colour& y, float t) {
    return Colour{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Raster::Raster(int width, int height, Colour fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {}

const Colour& Raster::wrapped(int x, int y) const {
    x %= width_;
    y %= height_;
    // A remainder can be negative in C++: at width 64, x = -1 stays -1 and becomes 63.
    if (x < 0) x += width_;
    if (y < 0) y += height_;
    return at(x, y);
}

Colour Raster::sampleWrapped(float x, float y) const {
    // Whole coordinates hit a pixel exactly. At width 64, x = 63.5 mixes columns 63 and 0 equally,
    // which hides the seam.
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    const Colour top = mix(wrapped(x0, y0), wrapped(x0 + 1, y0), fx);
    const Colour bottom = mix(wrapped(x0, y0 + 1), wrapped(x0 + 1, y0 + 1), fx);
    return mix(top, bottom, fy);
}

void Raster::blend(int x, int y, const Colour& c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Colour& d = at(x, y);
    const float sa = clamp01(c.a * coverage);
    if (sa <= 0.0f) return;
    // Colours are weighted by their alpha and divided by the result's. Half-covered white over
    // opaque black gives grey 0.5 at alpha 1; over an empty pixel the new colour stays pure,
    // without a dark fringe.
    const float outA = sa + d.a * (1.0f - sa);
    if (outA <= 0.0f) {
        d = Colour{0, 0, 0, 0};
        return;
    }
    const float keep = d.a * (1.0f - sa);
    d.r = (c.r * sa + d.r * keep) / outA;
    d.g = (c.g * sa + d.g * keep) / outA;
    d.b = (c.b * sa + d.b * keep) / outA;
    d.a = outA;
}

void Raster::composite(const Raster& top, int ox, int oy) {
    for (int y = 0; y < top.height(); ++y)
        for (int x = 0; x < top.width(); ++x) blend(x + ox, y + oy, top.at(x, y));
}

std::vector<std::uint32_t> Raster::argb() const {
    std::vector<std::uint32_t> out(pixels_.size());
    // Clamping comes before rounding, so no channel can spill into its neighbour's bits; 0.5
    // becomes 128.
    auto q = [](float v) { return static_cast<std::uint32_t>(std::lround(clamp01(v) * 255.0f)); };
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        const Colour& c = pixels_[i];
        out[i] = (q(c.a) << 24) | (q(c.r) << 16) | (q(c.g) << 8) | q(c.b);
    }
    return out;
}

float Mask::get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0.0f;
    return at(x, y);
}

void Mask::add(const Mask& other, int ox, int oy) {
    for (int y = 0; y < other.height(); ++y)
        for (int x = 0; x < other.width(); ++x) {
            const int tx = x + ox, ty = y + oy;
            if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
            float& v = at(tx, ty);
            // Joins coverages without exceeding 1: 0.5 and 0.5 give 0.75, and adding 0 changes
            // nothing.
            v = v + other.at(x, y) - v * other.at(x, y);
        }
}

void Mask::subtract(const Mask& other, int ox, int oy) {
    for (int y = 0; y < other.height(); ++y)
        for (int x = 0; x < other.width(); ++x) {
            const int tx = x + ox, ty = y + oy;
            if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
            at(tx, ty) *= 1.0f - other.at(x, y);
        }
}

// Places outside the other mask read as 0, so a smaller one clears everything beyond its own size.
void Mask::multiply(const Mask& other) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) at(x, y) *= other.get(x, y);
}

namespace {
// One pass of a running box filter along rows or columns.
void boxPass(std::vector<float>& v, int w, int h, int r, bool horizontal) {
    std::vector<float> line(static_cast<std::size_t>(horizontal ? w : h));
    const int n = horizontal ? w : h, lines = horizontal ? h : w;
    for (int l = 0; l < lines; ++l) {
        auto idx = [&](int i) { return horizontal ? static_cast<std::size_t>(l) * w + i : static_cast<std::size_t>(i) * w + l; };
        float sum = 0.0f;
        // The window starts centred on element 0, and places before the start count as empty. The
        // divisor stays 2r + 1 throughout, so coverage fades towards the borders.
        for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < n) ? v[idx(i)] : 0.0f;
        for (int i = 0; i < n; ++i) {
            // Results go to a separate line because the sum still has to subtract the original
            // values later.
            line[i] = sum / static_cast<float>(2 * r + 1);
            // Slides the window by one: with r = 1, going from element 3 to 4 drops element 2 and
            // takes in 5. The cost per pixel does not depend on r.
            const int out = i - r, in = i + r + 1;
            if (out >= 0) sum -= v[idx(out)];
            if (in < n) sum += v[idx(in)];
        }
        for (int i = 0; i < n; ++i) v[idx(i)] = line[i];
    }
}
} // namespace

Mask Mask::blurred(float radius) const {
    Mask out = *this;
    // Three box passes in each direction come close to a Gaussian. Radius 6 gives r = 4, a window
    // of 9; r is at least 1, so even radius 0 softens a little.
    const int r = std::max(1, static_cast<int>(std::lround(radius / 1.7f)));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(out.v_, width_, height_, r, true);
        boxPass(out.v_, width_, height_, r, false);
    }
    return out;
}

Mask Mask::dilated(float radius) const {
    Mask out(width_, height_);
    const int r = static_cast<int>(std::ceil(radius));
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            float best = 0.0f;
            // Nothing can beat full coverage, so the remaining rows are skipped once it is
            // reached.
            for (int dy = -r; dy <= r && best < 1.0f; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                    if (d > radius + 1.0f) continue;
                    // Soft rim: the last pixel of the grown edge is partly covered.
                    const float weight = clamp01(radius + 1.0f - d);
                    // Takes the strongest weighted neighbour, not a sum. With radius 3, a full
                    // pixel at offset (3, 0) counts 1, and one at (3, 1), about 3.16 away, counts
                    // 0.84.
                    best = std::max(best, get(x + dx, y + dy) * weight);
                }
            out.at(x, y) = best;
        }
    return out;
}

Mask Mask::shifted(int dx, int dy) const {
    Mask out(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.at(x, y) = get(x - dx, y - dy);
    return out;
}

void paint(Raster& target, const Mask& mask, const Colour& colour, int ox, int oy) {
    // A flat colour is the case where the per-pixel colour function ignores its position.
    paintWith(target, mask, [&](int, int) { return colour; }, ox, oy);
}

} // namespace kelvane::assetgen
