/*
 * Checks the water's normal map blending in two halves. NormalMapBlend is stepped by hand to see
 * when it moves on to a new frame pair, and blendNormalFrames is run on a tiny two-frame strip
 * whose output texels can be worked out on paper.
 */
#include "game/effects/WaterNormalMap.h"
#include "game/core/Random.h"

#include <gtest/gtest.h>

using kelvane::NormalMapBlend;
using kelvane::NormalStrip;

namespace {

TEST(NormalMapBlend, AStepPastThePeriodContinuesWithTheNextPair)
{
    // The next frame is drawn at random, so the seed is fixed to make each run repeat.
    kelvane::randomSeed(7);
    NormalMapBlend blend;
    blend.start();
    const int next = blend.next;
    blend.advance(1.f);
    EXPECT_FLOAT_EQ(blend.fraction(), 0.5f);
    blend.advance(1.f);  // exactly the period: still the same pair
    EXPECT_FLOAT_EQ(blend.blend, 2.f);
    EXPECT_EQ(blend.next, next);

    NormalMapBlend jump;
    jump.frame = 3;
    jump.next = 9;
    // 2.5 passes the period of 2 and leaves 0.5 over, a fraction of 0.25. The old next frame, 9,
    // becomes the current one, and its random successor is only checked for range.
    jump.advance(2.5f);
    EXPECT_FLOAT_EQ(jump.blend, 0.5f);
    EXPECT_FLOAT_EQ(jump.fraction(), 0.25f);
    EXPECT_EQ(jump.frame, 9);
    EXPECT_GE(jump.next, 0);
    EXPECT_LT(jump.next, NormalMapBlend::kFrames);
}

NormalStrip twoFrameStrip()
{
    // Two 2 x 3 frames side by side; every texel says where it is.
    NormalStrip strip;
    strip.frameWidth = 2;
    strip.frameHeight = 3;
    strip.width = 4;
    strip.pixels.resize(12);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) strip.pixels[y * 4 + x] = x < 2 ? 0x00000000u : 0xfffefdfcu;
    // One odd texel off the diagonal exposes a missing transpose.
    strip.pixels[1 * 4 + 0] = 0x10203040u;  // frame 0, texel (0, 1)
    return strip;
}

TEST(NormalMapBlend, BlendsEachChannelTruncatedIntoTransposedTexels)
{
    const NormalStrip strip = twoFrameStrip();
    std::uint32_t out[6];
    const struct {
        float f;
        std::uint32_t texel00, texel01;
    } cases[] = {
        {0.f, 0x00000000u, 0x10203040u},
        {1.f, 0xfffefdfcu, 0xfffefdfcu},
        // 0.5 * 255 = 127.5 -> 127; (0x10 + 0xff) / 2 = 135.5 -> 135 (0x87)
        {0.5f, 0x7f7f7e7eu, 0x878f969eu},
    };
    for (const auto& c : cases) {
        kelvane::blendNormalFrames(strip, 0, 1, c.f, out);
        EXPECT_EQ(out[0], c.texel00) << c.f;
        // Texel (x, y) lands at x * height + y: (0, 1) is element 1.
        EXPECT_EQ(out[1], c.texel01) << c.f;
    }
}

TEST(NormalMapBlend, AFramePastTheStripWritesNothing)
{
    const NormalStrip strip = twoFrameStrip();
    // Ones mark the buffer, so any write would show.
    std::uint32_t out[6] = {1, 1, 1, 1, 1, 1};
    kelvane::blendNormalFrames(strip, 0, 2, 0.5f, out);
    for (std::uint32_t texel : out) EXPECT_EQ(texel, 1u);
}

} // namespace
