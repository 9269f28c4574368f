/*
 * Pins down the arithmetic that turns race motion into sound and weather: three distances and
 * pitches become a volume for each side and a distance byte, one number becomes a sound pitch, and
 * a throttle becomes fog density and sky brightness. Inputs go straight into the calculations, so
 * the tests need no device or scene.
 */
#include "game/race/BoatMotion.h"

#include <gtest/gtest.h>

namespace {

using kelvane::BoatSoundMix;

struct MixCase {
    const char* what;
    float distance[3];
    float pitch[3];
    int left, right, distanceByte;
};

TEST(BoatSoundMix, PansByTheBoatsDistancesAndPitches)
{
    const float steady = 1.f / 3.f;
    // A sixth of full volume is 255 / 6 = 42.5, expected as 42: the half is cut, not rounded up.
    const MixCase cases[] = {
        {"all far at steady speed: 1/6 each", {50, 60, 70}, {steady, steady, steady}, 42, 42, 10},
        {"all exactly 50 away", {50, 50, 50}, {steady, steady, steady}, 42, 42, 8},
        {"trainee at the camera speeding up, the others far and slowing", {100, 0, 100}, {0, 1, 0}, 255, 255, 14},
        {"purple alone near: left only", {0, 50, 50}, {0, 0, 0}, 180, 0, 7},
        {"yellow half way in: louder right", {50, 50, 25}, {steady, steady, steady}, 42, 124, 7},
        {"far away: the distance saturates", {5000, 5000, 5000}, {0, 0, 0}, 0, 0, 255},
    };
    for (const MixCase& c : cases) {
        SCOPED_TRACE(c.what);
        const BoatSoundMix mix = kelvane::mixBoatSound(c.distance, c.pitch);
        EXPECT_EQ(mix.left, c.left);
        EXPECT_EQ(mix.right, c.right);
        EXPECT_EQ(mix.distance, c.distanceByte);
    }
}

TEST(BoatSoundMix, ReportedPitchIsZeroSlowingAThirdSteadyAndOneSpeedingUp)
{
    EXPECT_EQ(kelvane::soundPitch(-1.f), 0.f);
    EXPECT_FLOAT_EQ(kelvane::soundPitch(0.f), 1.f / 3.f);
    EXPECT_FLOAT_EQ(kelvane::soundPitch(0.01f), 2.f / 3.f);
    EXPECT_EQ(kelvane::soundPitch(0.5f), 1.f);
}

TEST(Weather, DensityAndSkyAtTheEndsOfTheThrottle)
{
    kelvane::Weather w;
    EXPECT_FLOAT_EQ(w.fogDensity(), 0.0025f);
    EXPECT_EQ(w.skyBrightness(), 73u);
    w.throttle = 1.f;
    EXPECT_EQ(w.fogDensity(), 0.f);
    EXPECT_EQ(w.skyBrightness(), 255u);
    w.throttle = 0.5f;
    // Midway between 73 and 255 would be 164, so the expected 136 fixes a sky that brightens
    // slowly at first.
    EXPECT_EQ(w.skyBrightness(), 136u);
}

} // namespace
