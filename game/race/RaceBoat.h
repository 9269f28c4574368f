#pragma once
// What the path animator needs from a boat and from the ramps and nitro,
// which the race fills in: the boat node (ID BOAT) implements RaceBoat, and
// the ramp placement and the nitro tank are reached through RampHooks.
// A BOAT node that is not a RaceBoat is driven as a stand-in boat at speed 0.

#include <irrlicht.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace kelvane {

class SplineAnimator;

// How high a boat group rides above the path (which lies on the water): the
// boat model's waterline sits this far below the boat node, and the camera
// points are measured from the group.
constexpr float kRideHeight = 6.f;

class RaceBoat {
public:
    virtual ~RaceBoat() = default;

    virtual bool isPlayer() const = 0;
    // Advances the boat's speed to now and returns it, −1..1. Called once
    // per frame for each boat, by the path animator only.
    virtual float updateSpeed() = 0;
    // A jump animator is attached (no further ramp is placed meanwhile).
    virtual bool hasAnimator() const = 0;
    virtual float bankFactor() const = 0;

    // Heading memory that the path animator keeps in the boat.
    virtual float heading() const = 0;
    virtual void setHeading(float degrees) = 0;
    virtual float turnRate() const = 0;
    virtual void setTurnRate(float degreesPerSecond) = 0;
};

struct RampHooks {
    // The nitro tank is full.
    std::function<bool()> nitroTankFull;
    // Puts a ramp on the path at race time `raceMs` in front of `boat`.
    std::function<void(SplineAnimator& animator, irr::scene::ISceneNode* boat, std::int32_t raceMs)> placeRamp;
};

// Process-wide; set once at initialisation (main thread).
void setRampHooks(RampHooks hooks);
const RampHooks& rampHooks();

// The R key's toggle: a ramp is raised in front of the trainee whenever one
// can be placed, tank full or not. Read by the path animator.
std::atomic<bool>& allRampsActivated();

} // namespace kelvane
