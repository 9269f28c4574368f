#pragma once
// A boat's speed, acceleration and pitch, the trainee's weather and the
// engine sound's mix, without the engine: the scene nodes hand in the times
// and read the results.

#include <cstdint>

namespace kelvane {

// The one numbering of the three boats, left to right as the trainee sees
// their bars and hears their engines. The scene creates the boats' groups in
// another order (the opponents first, so that they animate before their
// leader), but every index in the code means this one.
enum BoatIndex : int { kPurpleBoat = 0, kTraineeBoat = 1, kYellowBoat = 2, kBoatCount = 3 };

// What a boat's leader (the trainee's boat, for the opponents) shows it.
struct LeaderState {
    bool boosting = false;
    float acceleration = 0.f;
};

class BoatMotion {
public:
    // `seconds` since the previous call. Moves `speed` towards the input by at
    // most 0.5 per second (towards −1 while the leader boosts), or while
    // boosting moves `boostSpeed` towards 1; returns the speed in use.
    float updateSpeed(float seconds, const LeaderState* leader);

    void setInput(float x) { input = x; }
    void beginBoost();
    void endBoost();

    // 0..1 from the speed in use.
    float speedFraction() const;
    // Rotation about x, degrees, from the acceleration: −5..10.
    float pitch() const;
    LeaderState asLeader() const { return {boosting, acceleration}; }

    float input = 0.f;
    float speed = 0.f;
    float boostSpeed = -1.f;
    bool boosting = false;
    float acceleration = 0.f;
};

// The trainee's weather: how far the fog has lifted (0..1) and what that
// makes of the fog density and the sky's brightness.
class Weather {
public:
    // The fog lifts at 1 per second towards the speed fraction (all the way
    // once the boat goes faster than neutral) and closes in at a quarter of
    // that towards it while the boat is not speeding up.
    void step(float seconds, float speedFraction, float acceleration);

    float throttle = 0.f;

    float fogDensity() const;
    // Grey level 0..255 of the sky box: 255 without fog, 73 at the thickest.
    std::uint32_t skyBrightness() const;
};

// The engine sound's loudness per side and its distance attenuation.
struct BoatSoundMix {
    std::uint8_t left = 0;
    std::uint8_t right = 0;
    std::uint8_t distance = 0;
};

// By BoatIndex: purple is heard on the left, yellow on the right and the
// trainee's boat on both; a boat 50 units or more from the camera adds only
// its pitch share.
BoatSoundMix mixBoatSound(const float (&distance)[kBoatCount], const float (&pitch)[kBoatCount]);

// The pitch a boat reports to the sound: 0 slowing down, 1/3 steady, 1
// speeding up.
float soundPitch(float acceleration);

// What a boat reports to the sound: soundPitch, eased over time. Its gain
// saturates on every small speed change, so a noisy signal would flip the
// engine between silence and full pitch several times a second; eased, the
// sound follows a sustained change within a second or two and stays at the
// steady pitch at a steady speed.
class EasedSoundPitch {
public:
    void step(float seconds, float acceleration);
    float value = 1.f / 3.f;
};

} // namespace kelvane
