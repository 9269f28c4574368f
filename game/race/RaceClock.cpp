/*
 * Converts engine time into race time and path headings into a boat's roll. The trainee's speed
 * becomes a rate through rateForSpeed, advance scales each step by that rate, and pathParameter
 * maps the resulting time to the path. Separately, a heading from pathHeading goes through steer,
 * which keeps its memory in Steering, and the smoothed turn rate goes to bankRoll.
 */
#include "game/race/RaceClock.h"

#include <algorithm>
#include <cmath>

namespace kelvane {

RaceClock::RaceClock(std::uint32_t startMs, std::uint16_t durationSeconds)
    : pathSpeed(durationSeconds ? 1.0 / (durationSeconds * 1000.0) : 0.0),
      startTime(startMs),
      lastTime(startMs),
      clock(static_cast<std::int32_t>(startMs))
{
}

void RaceClock::advance(std::uint32_t timeMs)
{
    if (timeMs == lastTime) return;
    const std::uint32_t step = timeMs - lastTime;  // unsigned: a wrapped timer still steps forward
    lastTime = timeMs;
    // At rate 0.75, a first 1 ms step adds nothing and carries 0.75; the second makes 1.5, adds 1
    // and carries 0.5.
    const double exact = step * static_cast<double>(rate) + fraction_;
    const double whole = std::trunc(exact);
    fraction_ = exact - whole;
    // Race time wraps like the engine's millisecond counter.
    const auto next = static_cast<std::uint32_t>(clock) + static_cast<std::uint32_t>(static_cast<std::int64_t>(whole));
    clock = static_cast<std::int32_t>(next);
}

std::int32_t RaceClock::elapsed() const
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(clock) - startTime);
}

namespace {
// NaN is caught first because clamp would pass it on, and leadForSpeed's conversion to an integer
// would then be undefined.
float clampSpeed(float v) { return std::isnan(v) ? 0.f : std::clamp(v, -1.f, 1.f); }
} // namespace

float rateForSpeed(float speed) { return (clampSpeed(speed) + 1.f) * 0.25f + 0.5f; }

std::int32_t leadForSpeed(float speed) { return static_cast<std::int32_t>(std::trunc(600.f * clampSpeed(speed))); }

float pathHeading(float px, float pz, float cx, float cz)
{
    float h = static_cast<float>(std::atan2(cz - pz, cx - px) * (180.0 / M_PI));
    if (h > 180.f) h -= 360.f;
    // Only the ends change here: 180 and -180 both become 0.
    return std::fmod(h, 180.f);
}

namespace {
// The frame the smoothing and the bank were first tuned at (40 fps).
constexpr float kTunedFrameSeconds = 0.025f;
constexpr float kKeptPerTunedFrame = 0.95f;
} // namespace

float steer(Steering& s, float h, float seconds)
{
    const float prev = s.heading;
    int down = 0, up = 0;
    // Shifts h by whole turns to within 180 degrees of the last heading: after 350, a heading of
    // 10 becomes 370, a change of 20 rather than -340.
    while (h - prev > 180.f && down < 10) {
        h -= 360.f;
        ++down;
    }
    if (down < 10)
        while (h - prev < -180.f && up < 10) {
            h += 360.f;
            ++up;
        }
    if (down == 10 || up == 10) return s.turnRate;
    s.heading = h;
    // Both ways: a path run backwards turns the heading down lap after lap.
    while (s.heading > 360.f) s.heading -= 360.f;
    while (s.heading < -360.f) s.heading += 360.f;
    if (seconds > 0.f) {
        // The share follows elapsed time: 25 ms takes 5 % of the difference, 50 ms takes 9.75 %,
        // the same as two frames of 25 ms.
        const float k = 1.f - std::pow(kKeptPerTunedFrame, seconds / kTunedFrameSeconds);
        s.turnRate += k * ((h - prev) / seconds - s.turnRate);
    }
    return s.turnRate;
}

// The limit is reached at 40 degrees per second, which is 1 degree per 25 ms frame.
float bankRoll(float turnRate) { return std::clamp(-20.f * kTunedFrameSeconds * turnRate, -20.f, 20.f); }

} // namespace kelvane
