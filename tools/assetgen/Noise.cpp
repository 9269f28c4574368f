/*
 * Produces repeatable noise by hashing integer lattice points and blending smoothly between them.
 * The fractal functions sum several layers of the blended noise, each with a seed of its own, and
 * divide by the total weight. Nothing is stored between calls, so the result depends on the
 * arguments alone.
 */
#include "tools/assetgen/Noise.h"

#include <cmath>

namespace kelvane::assetgen {

float latticeValue(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t seed) {
    // The arithmetic is unsigned so that overflow wraps in a defined way, also for negative
    // coordinates. The rotations between the steps keep swapped x and y from hashing alike.
    std::uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h = (h << 17) | (h >> 15);
    h ^= static_cast<std::uint32_t>(z) * 0x27D4EB2Fu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // 24 bits are as many as a float holds exactly, so both 0 and 1 can be reached.
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFFu);
}

namespace {
// Slope and curvature are zero at 0 and 1, so neighbouring cells join without a visible crease.
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * t; }
std::int32_t wrap(std::int32_t v, int period) {
    if (period <= 0) return v;
    v %= period;
    // The remainder keeps the sign of v: with period 8, -1 stays -1 and is lifted to 7.
    return v < 0 ? v + period : v;
}
} // namespace

float valueNoise2(float x, float y, std::uint32_t seed, int period) {
    // Floor, not truncation, keeps cells even across zero: x = -0.25 lies in cell -1 at fraction
    // 0.75.
    const float fx = std::floor(x), fy = std::floor(y);
    const auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy);
    const float tx = fade(x - fx), ty = fade(y - fy);
    auto v = [&](std::int32_t dx, std::int32_t dy) { return latticeValue(wrap(ix + dx, period), wrap(iy + dy, period), 0, seed); };
    return lerp(lerp(v(0, 0), v(1, 0), tx), lerp(v(0, 1), v(1, 1), tx), ty);
}

float valueNoise3(float x, float y, float z, std::uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy), iz = static_cast<std::int32_t>(fz);
    const float tx = fade(x - fx), ty = fade(y - fy), tz = fade(z - fz);
    auto v = [&](int dx, int dy, int dz) { return latticeValue(ix + dx, iy + dy, iz + dz, seed); };
    const float a = lerp(lerp(v(0, 0, 0), v(1, 0, 0), tx), lerp(v(0, 1, 0), v(1, 1, 0), tx), ty);
    const float b = lerp(lerp(v(0, 0, 1), v(1, 0, 1), tx), lerp(v(0, 1, 1), v(1, 1, 1), tx), ty);
    return lerp(a, b, tz);
}

float fractal2(float x, float y, std::uint32_t seed, int octaves, float gain, int period) {
    float sum = 0.0f, amp = 1.0f, total = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * valueNoise2(x, y, seed + 101u * o, period);
        total += amp;
        amp *= gain;
        x *= 2.0f;
        y *= 2.0f;
        // The frequency has doubled, so the same stretch now spans twice the cells; without this
        // the finer octaves would repeat too early.
        if (period > 0) period *= 2;
    }
    // Three octaves at gain 0.5 weigh 1 + 0.5 + 0.25 = 1.75. At least one octave is needed, or the
    // divisor is zero.
    return sum / total;
}

float fractal3(float x, float y, float z, std::uint32_t seed, int octaves, float gain) {
    float sum = 0.0f, amp = 1.0f, total = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * valueNoise3(x, y, z, seed + 101u * o);
        total += amp;
        amp *= gain;
        x *= 2.0f;
        y *= 2.0f;
        z *= 2.0f;
    }
    return sum / total;
}

} // namespace kelvane::assetgen
