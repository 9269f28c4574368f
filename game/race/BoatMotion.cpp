/*
 * Holds the arithmetic of speed, fog and engine sound, free of scene or timer calls. BoatMotion
 * turns the input into a speed and a smoothed acceleration; these drive the pitch, the weather and
 * the sound pitch. Elapsed seconds come in as arguments, and blend weights are clamped so that a
 * long frame cannot overshoot.
 */
#include "game/race/BoatMotion.h"

#include <algorithm>
#include <cmath>

namespace kelvane {
namespace {

// Going from -1 to 1 takes four seconds.
constexpr float kSpeedPerSecond = 0.5f;
constexpr float kThickestFog = 0.0025f;
// How fast the heard pitch moves towards the reported one, per second.
constexpr float kSoundPitchEase = 1.f;

std::uint8_t toByte(float x)
{
    // NaN compares false both ways and ends up as 0.
    const float v = std::trunc(255.f * x);
    // Clamped before the cast, because converting a float outside the byte's range is undefined.
    // 0.5 gives 127 and 1.2 gives 255.
    return static_cast<std::uint8_t>(v >= 255.f ? 255.f : (v > 0.f ? v : 0.f));
}

} // namespace

float BoatMotion::updateSpeed(float seconds, const LeaderState* leader)
{
    const float k = std::clamp(2.f * seconds, 0.f, 1.f);
    if (boosting) {
        // Eases towards 1, the top speed, whatever the input says; speed and acceleration stay
        // frozen meanwhile.
        boostSpeed = (1.f - k) * boostSpeed + k;
        return boostSpeed;
    }
    float maxStep = kSpeedPerSecond * seconds;
    // While the leader boosts, its followers head for the lowest speed.
    const float target = leader && leader->boosting ? -1.f : input;
    // Shortens the last step so that the speed lands on the target instead of swinging around it.
    if (std::fabs(target - speed) < maxStep) maxStep = std::fabs(target - speed);
    const float step = speed < target ? maxStep : -maxStep;
    speed += step;
    // Scaled so that full-rate change is 1 or -1; a zero step would divide 0 by 0. From speed 0
    // and acceleration 0 with input 1, 0.1 s gives step 0.05, g = 1 and acceleration 0.2.
    float g = seconds == 0.f ? 0.f : step / kSpeedPerSecond / seconds;
    if (leader) g += leader->acceleration;
    acceleration = (1.f - k) * acceleration + k * g;
    return speed;
}

void BoatMotion::beginBoost()
{
    boosting = true;
    // Starts the boost from the current speed, so there is no jump.
    boostSpeed = speed;
}

void BoatMotion::endBoost()
{
    // boostSpeed is -1 after the first call, so a second one without this test would drop the boat
    // to the lowest speed.
    if (!boosting) return;
    speed = boostSpeed;
    boostSpeed = -1.f;
    boosting = false;
}

float BoatMotion::speedFraction() const
{
    const float v = boosting ? boostSpeed : speed;
    // Maps -1, 0 and 1 to 0, 0.5 and 1.
    return (std::clamp(v, -1.f, 1.f) + 1.f) / 2.f;
}

float BoatMotion::pitch() const { return std::clamp(10.f * acceleration, -5.f, 10.f); }

void Weather::step(float seconds, float speedFraction, float acceleration)
{
    // Above half speed the goal is a fully clear view; below it the goal is the fraction itself,
    // so 0.6 aims for 1 and 0.3 for 0.3.
    const float s = speedFraction > 0.5f ? 1.f : speedFraction;
    const float d = s - throttle;
    // Speeding up never thickens the fog, but lifts it no further than the
    // speed earns: a slow boat whose speed jitters (and with it the sign of
    // its acceleration) stays in its fog.
    if (d > 0.f) throttle = std::min(throttle + seconds, s);
    else if (d < 0.f && acceleration <= 0.f) throttle = std::max(throttle - 0.25f * seconds, s);
    throttle = std::clamp(throttle, 0.f, 1.f);
}

float Weather::fogDensity() const { return kThickestFog * (1.f - throttle); }

// Exponential fog dims by exp(-density * distance), so the sky looks like something 500 units
// away: 255 in clear air, 73 in the thickest fog.
std::uint32_t Weather::skyBrightness() const { return toByte(std::exp(-500.f * fogDensity())); }

BoatSoundMix mixBoatSound(const float (&distance)[kBoatCount], const float (&pitch)[kBoatCount])
{
    float loudness[kBoatCount];
    for (int i = 0; i < kBoatCount; ++i)
        loudness[i] = std::clamp(50.f - distance[i], 0.f, 50.f) / 50.f + 0.5f * pitch[i];
    const float purple = loudness[kPurpleBoat], trainee = loudness[kTraineeBoat], yellow = loudness[kYellowBoat];
    // The trainee's boat sounds on both sides. Two loudnesses of 1 give about 1.003, which toByte
    // caps at 255.
    const float left = std::sqrt(purple * purple + trainee * trainee) / 1.41f;
    const float right = std::sqrt(trainee * trainee + yellow * yellow) / 1.41f;
    const float d =
        std::sqrt(distance[0] * distance[0] + distance[1] * distance[1] + distance[2] * distance[2]) / 50.f / 50.f;
    return {toByte(left), toByte(right), toByte(d)};
}

// Saturates at accelerations of -0.01 and 0.02, with a third as the resting pitch. Such a steep
// curve nearly switches, which is why EasedSoundPitch smooths it.
float soundPitch(float acceleration) { return (std::clamp(500.f * acceleration, -5.f, 10.f) + 5.f) / 15.f; }

void EasedSoundPitch::step(float seconds, float acceleration)
{
    const float k = std::clamp(kSoundPitchEase * seconds, 0.f, 1.f);
    value = (1.f - k) * value + k * soundPitch(acceleration);
}

} // namespace kelvane
