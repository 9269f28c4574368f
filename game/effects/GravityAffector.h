#pragma once
// Pulls particles down by a constant acceleration and lets them come to rest
// on the water surface (the plane y = 0).

#include "game/core/FourCC.h"

#include <irrlicht.h>

namespace kelvane {

// The affector's own type code. The engine's affector type enumeration
// cannot hold it (its values are a few small numbers), so getType says
// "none" and the code is asked for by name.
constexpr irr::s32 kGravityAffectorCode = fourCC("grav");

class GravityAffector : public irr::scene::IParticleAffector {
public:
    // `gravity` is added to a particle's velocity per second.
    explicit GravityAffector(const irr::core::vector3df& gravity) : gravity_(gravity) {}

    void affect(irr::u32 now, irr::scene::SParticle* particles, irr::u32 count) override;
    irr::scene::E_PARTICLE_AFFECTOR_TYPE getType() const override { return irr::scene::EPAT_NONE; }
    irr::s32 typeCode() const { return kGravityAffectorCode; }
    const irr::core::vector3df& gravity() const { return gravity_; }

private:
    irr::core::vector3df gravity_;
    irr::u32 lastTime_ = 0;
};

} // namespace kelvane
