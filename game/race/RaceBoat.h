#pragma once
// What the path animator needs from a boat and from the ramps: the boat
// node (ID BOAT) implements RaceBoat, and the race's ramps (which know the
// nitro tank) are a RampSite that the race hands to the path animator.
// A BOAT node that is not a RaceBoat is driven as a stand-in boat at speed 0.

#include <irrlicht.h>

#include <cstdint>

namespace kelvane {

class SplineAnimator;

class RaceBoat {
public:
    virtual ~RaceBoat() = default;

    virtual bool isPlayer() const = 0;
    // The boat's speed, −1..1, as the frame's feedback step left it; the
    // path animator reads it once per frame.
    virtual float speed() const = 0;
    // A jump animator is attached (no further ramp is placed meanwhile).
    virtual bool hasAnimator() const = 0;
    virtual float bankFactor() const = 0;

    // Heading memory that the path animator keeps in the boat.
    virtual float heading() const = 0;
    virtual void setHeading(float degrees) = 0;
    virtual float turnRate() const = 0;
    virtual void setTurnRate(float degreesPerSecond) = 0;
};

class RampSite {
public:
    virtual ~RampSite() = default;
    // The nitro tank is full.
    virtual bool nitroFull() const = 0;
    // The R key's toggle: a ramp is raised in front of the trainee whenever
    // one can be placed, tank full or not.
    virtual bool allRampsActivated() const = 0;
    // Puts a ramp on `path` at race time `raceMs` in front of `boat`, its
    // rise and the boat's jump timed from timer time `nowMs`.
    virtual void placeRamp(const SplineAnimator& path, irr::scene::ISceneNode* boat, std::int32_t raceMs,
                           irr::u32 nowMs) = 0;
};

} // namespace kelvane
