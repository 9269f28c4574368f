#pragma once
// The one engine sound of the three boats: "motor.ogg" on one mixer channel,
// panned by the boats' distances from the camera and their accelerations.
// Main thread only.

#include "game/race/BoatMotion.h"

#include <memory>

namespace kelvane {

class SoundCache;

class BoatSound {
public:
    // Starts "motor.ogg" from `sounds` (may be null) looping with a 3-second
    // fade-in (no channel when the sound cannot play) and mixes once.
    explicit BoatSound(SoundCache* sounds);
    // Forgets the channel; the main loop fades the sound out itself.
    ~BoatSound();
    BoatSound(const BoatSound&) = delete;
    BoatSound& operator=(const BoatSound&) = delete;

    // `index` a BoatIndex; any other logs and changes nothing.
    void setBoat(int index, float distance, float pitch);
    // Once per frame while a race or its results run.
    void update();

    int channel() const { return channel_; }
    // What the last update handed the mixer.
    const BoatSoundMix& mix() const { return mix_; }

private:
    float distance_[kBoatCount] = {50.f, 50.f, 50.f};
    float pitch_[kBoatCount] = {0.f, 0.f, 0.f};
    int channel_ = -1;
    BoatSoundMix mix_;
};

} // namespace kelvane
