#pragma once
// The race's ramps: when the path animator finds the trainee's nitro tank
// full (or every ramp switched on) it asks here for a ramp on the path ahead.
// The ramp rises out of the water, the boat boosts and jumps it (a
// JumpAnimator on the boat), and the tank empties.

#include "game/race/RaceBoat.h"

#include <functional>

namespace kelvane {

class EngineTimer;
class RaceHud;
class SoundCache;

// Gives a new ramp node its materials (the shaded look where shaders run).
using RampLook = std::function<void(irr::scene::IMeshSceneNode* ramp)>;

class RaceRamps : public RampSite {
public:
    // `hud` holds the nitro tank (may be null: never full, nothing empties);
    // `look` (may be empty) is given every ramp once it has its texture; the
    // ramps and the jumps sound from `sounds` (may be null); they stand still
    // while `hold` (may be null: never) is held.
    RaceRamps(RaceHud* hud, SoundCache* sounds, RampLook look = {}, const EngineTimer* hold = nullptr)
        : hud_(hud), sounds_(sounds), look_(std::move(look)), hold_(hold)
    {
    }
    void forgetHud() { hud_ = nullptr; }

    bool nitroFull() const override;
    bool allRampsActivated() const override { return allRamps_; }
    void toggleAllRamps() { allRamps_ = !allRamps_; }
    // Empties the tank; then, when "models/ramp.3ds" loads (it is looked
    // for until it fails once), a ramp node (ID
    // RAMP) rising at the path point of `raceMs`, turned along the path, and
    // a jump for `boat` (a race Boat) over it, both from timer time `nowMs`.
    void placeRamp(const SplineAnimator& path, irr::scene::ISceneNode* boat, std::int32_t raceMs,
                   irr::u32 nowMs) override;

    // Since the game started: the tank's boosts, and the ramps the boat was sent over.
    unsigned boosts() const { return boosts_; }
    unsigned jumps() const { return jumps_; }

private:
    RaceHud* hud_;
    SoundCache* sounds_;
    RampLook look_;
    const EngineTimer* hold_;
    bool modelMissing_ = false;  // "models/ramp.3ds" could not be loaded: never tried again
    bool allRamps_ = false;
    unsigned boosts_ = 0;
    unsigned jumps_ = 0;
};

// The ramp's yaw in degrees for a path running along `d` (x, z).
float rampYaw(float dx, float dz);

} // namespace kelvane
