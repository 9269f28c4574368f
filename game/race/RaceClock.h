#pragma once
// The race's timing and steering rules without the engine: the one race
// clock the three boat groups share, the opponents' leads, and the heading
// and bank of a boat along the path.

#include <cstdint>

namespace kelvane {

class RaceClock {
public:
    // The clock starts at `startMs`; one round of `durationSeconds` is one lap.
    RaceClock(std::uint32_t startMs, std::uint16_t durationSeconds);

    // Engine time of this frame: the clock moves by the time since the last
    // call times the rate. A repeated time (the other groups of one frame)
    // moves nothing.
    void advance(std::uint32_t timeMs);

    // Race time since the start, in milliseconds of race clock.
    std::int32_t elapsed() const;
    // Path parameter of a race time: one lap per round duration.
    double pathParameter(std::int32_t raceMs) const { return raceMs * pathSpeed; }

    double pathSpeed;        // path parameter per millisecond of race clock
    std::uint32_t startTime;
    std::uint32_t lastTime;
    std::int32_t clock;
    float rate = 1.f;        // race-clock milliseconds per engine millisecond

private:
    // Part of a millisecond not yet added, so that the clock keeps its rate
    // at any frame rate (a frame of 1 ms at rate 0.75 still counts).
    double fraction_ = 0.0;
};

// The trainee's speed (−1..1) sets the clock's rate: 0.5 at −1, 1 at 1.
float rateForSpeed(float speed);
// An opponent's lead over the trainee, −600..600 ms of path.
std::int32_t leadForSpeed(float speed);

// Heading of the path at P towards C, degrees, as the bank works with it.
float pathHeading(float px, float pz, float cx, float cz);

// A boat's heading memory along the path.
struct Steering {
    float heading = 0.f;   // −360..360
    float turnRate = 0.f;  // smoothed heading change, degrees per second
};

// Takes this frame's heading h, `seconds` after the last one, updates `s`
// and returns the turn rate that banks the boat. The rate is smoothed over
// time as a frame of 25 ms smoothed it by 5 %, so the bank is the same at
// every frame rate; no time (the boat's first placement) smooths nothing.
// A heading that cannot be brought near the last one keeps both.
float steer(Steering& s, float h, float seconds);

// The bank angle about z for a turn rate, before the boat's bank factor:
// 20 degrees of roll per degree of turn in a 25 ms frame, at most 20.
float bankRoll(float turnRate);

} // namespace kelvane
