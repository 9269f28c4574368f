/*
 * Chooses which two frames of the noise strip are on show and mixes their texels on the processor.
 * NormalMapBlend holds the pair and the seconds spent on it, while blendNormalFrames keeps no
 * state and takes frames and weight as arguments.
 */
#include "game/effects/WaterNormalMap.h"

#include "game/core/Random.h"

#include <cmath>

namespace kelvane {

void NormalMapBlend::start()
{
    frame = randomBelow(kFrames);
    next = randomBelow(kFrames);
}

void NormalMapBlend::advance(float seconds)
{
    blend += seconds;
    if (blend > kPeriod) {
        // The pair moves on once however long the step was: a blend of 5.0 s leaves 1.0 s.
        blend = std::fmod(blend, kPeriod);
        // The old target becomes the new start, so the picture does not jump at the change.
        frame = next;
        next = randomBelow(kFrames);
    }
}

void blendNormalFrames(const NormalStrip& strip, int a, int b, float f, std::uint32_t* out)
{
    const int w = strip.frameWidth, h = strip.frameHeight;
    if (w <= 0 || h <= 0 || a < 0 || b < 0 || (a + 1) * w > strip.width || (b + 1) * w > strip.width) return;
    // Channel weights in 1/256ths would change the truncation; the float
    // blend keeps it exact and costs little at one frame per frame.
    const float g = 1.f - f;
    for (int i = 0; i < w; ++i) {
        const std::uint32_t* columnA = strip.pixels.data() + a * w + i;
        const std::uint32_t* columnB = strip.pixels.data() + b * w + i;
        // Output runs column by column: with frames 4 texels high, (2, 1) lands at index 9.
        std::uint32_t* column = out + static_cast<std::size_t>(i) * h;
        for (int j = 0; j < h; ++j) {
            const std::uint32_t pa = columnA[static_cast<std::size_t>(j) * strip.width];
            const std::uint32_t pb = columnB[static_cast<std::size_t>(j) * strip.width];
            std::uint32_t mixed = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const float ca = static_cast<float>((pa >> shift) & 0xffu);
                const float cb = static_cast<float>((pb >> shift) & 0xffu);
                mixed |= static_cast<std::uint32_t>(g * ca + f * cb) << shift;
            }
            column[j] = mixed;
        }
    }
}

} // namespace kelvane
