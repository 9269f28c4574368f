#pragma once
// The water's animated normal map: a horizontal strip of noise frames, two
// of which are blended on the processor each frame; every two seconds the
// blend moves on to a new pair.

#include <cstdint>
#include <vector>

namespace kelvane {

class NormalMapBlend {
public:
    static constexpr int kFrames = 16;
    static constexpr float kPeriod = 2.f;

    // Draws the first pair from the calling thread's random numbers.
    void start();
    // A step past the period carries its remainder into the next pair
    // (2.5 s from 0 continue at 0.5 s).
    void advance(float seconds);
    // How far from `frame` towards `next`, 0..1.
    float fraction() const { return blend / kPeriod; }

    int frame = 0;
    int next = 0;
    float blend = 0.f;
};

// A strip of frames in 32-bit ARGB, rows of `width` texels.
struct NormalStrip {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int frameWidth = 0;
    int frameHeight = 0;
};

// Writes (1 - f) * a + f * b per 8-bit channel (truncated) of frames `a`
// and `b` into `out`, texel (x, y) at x * frameHeight + y.
void blendNormalFrames(const NormalStrip& strip, int a, int b, float f, std::uint32_t* out);

} // namespace kelvane
