#pragma once
// The race's ramps: when the path animator finds the trainee's nitro tank
// full (or every ramp switched on) it asks here for a ramp on the path ahead.
// The ramp rises out of the water, the boat boosts and jumps it (a
// JumpAnimator on the boat), and the tank empties.

#include "game/race/RaceBoat.h"

#include <functional>

namespace kelvane {

class RaceHud;

// Gives a new ramp node its materials (the shaded look where shaders run).
using RampLook = std::function<void(irr::scene::IMeshSceneNode* ramp)>;

class RaceRamps : public RampSite {
public:
    // `hud` holds the nitro tank (may be null: never full, nothing empties);
    // `look` (may be empty) is given every ramp once it has its texture.
    explicit RaceRamps(RaceHud* hud, RampLook look = {}) : hud_(hud), look_(std::move(look)) {}
    void forgetHud() { hud_ = nullptr; }

    bool nitroFull() const override;
    // Empties the tank; then, when "models/ramp.3ds" loads (it is looked
    // for until it fails once), a ramp node (ID
    // RAMP) rising at the path point of `raceMs`, turned along the path, and
    // a jump for `boat` (a race Boat) over it.
    void placeRamp(const SplineAnimator& path, irr::scene::ISceneNode* boat, std::int32_t raceMs) override;

    // Since the game started: the tank's boosts, and the ramps the boat was sent over.
    unsigned boosts() const { return boosts_; }
    unsigned jumps() const { return jumps_; }

private:
    RaceHud* hud_;
    RampLook look_;
    bool modelMissing_ = false;
    unsigned boosts_ = 0;
    unsigned jumps_ = 0;  // "models/ramp.3ds" could not be loaded: never tried again
};

// The ramp's yaw in degrees for a path running along `d` (x, z).
float rampYaw(float dx, float dz);

} // namespace kelvane
