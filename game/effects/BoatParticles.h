#pragma once
// The particle effects of a boat, built as children of its mesh node: two
// side trails, a flat wash at the stern and two sprays (the wakes), a burst
// of flame for jumps and two small idle puffs. Every effect node carries a
// four-character ID and is found again by it under the mesh.

#include "game/core/FourCC.h"
#include "game/race/BoatEffects.h"

#include <irrlicht.h>

namespace kelvane {

class CWakeParticleSystemSceneNode;
class WakeLayer;

namespace boatfx {
constexpr irr::s32 kLeftTrail = fourCC("LEFP");
constexpr irr::s32 kRightTrail = fourCC("RIGP");
constexpr irr::s32 kLeftWash = fourCC("LBSH");
constexpr irr::s32 kRightWash = fourCC("RBSH");
constexpr irr::s32 kLeftSpray = fourCC("LEFS");
constexpr irr::s32 kRightSpray = fourCC("RIGS");
constexpr irr::s32 kFlameBurst = fourCC("FISH");
constexpr irr::s32 kLeftFlame = fourCC("FILS");
constexpr irr::s32 kRightFlame = fourCC("FIRS");
} // namespace boatfx

struct BoatParticleLook {
    bool wakes = true;         // off: no effect nodes at all
    float colourScale = 0.5f;  // 1 over the simple water, which is darker than the shaded one
    WakeLayer* layer = nullptr;  // where the wakes are drawn (nullptr: in the scene); outlives the look
};

// A wake node under `parent` drawing `texture`; the parent owns it.
CWakeParticleSystemSceneNode* createWakeNode(irr::scene::ISceneNode* parent, irr::s32 id,
                                             const irr::core::vector3df& position,
                                             const irr::core::vector3df& rotation, float particleSize,
                                             bool billboard, irr::video::ITexture* texture);

// Builds the effect nodes on a boat's mesh (none when the wakes are off or
// a particle texture cannot be loaded), wakes on and the idle flames lit.
void attachBoatEffects(irr::scene::ISceneNode* mesh, const BoatParticleLook& look);
// Gives the six wake nodes their emitters, or takes them away: particles
// already out finish their lives.
void setBoatWakes(irr::scene::ISceneNode* mesh, bool on, const BoatParticleLook& look);
void startBoatFlames(irr::scene::ISceneNode* mesh);
void stopBoatFlames(irr::scene::ISceneNode* mesh);

// The effects as the boat owns them: a clock of their own, advanced by the
// boat's frame time, drives every effect node on the mesh.
class BoatParticleEffects : public BoatEffects {
public:
    BoatParticleEffects(irr::scene::ISceneNode* mesh, const BoatParticleLook& look);
    ~BoatParticleEffects() override;

    void startFlames() override { startBoatFlames(mesh_); }
    void stopFlames() override { stopBoatFlames(mesh_); }
    void setWakes(bool on) override { setBoatWakes(mesh_, on, look_); }
    // Call after the mesh's absolute transformation is current for the frame.
    void update(float seconds) override;

    irr::u32 clockMs() const { return clockMs_; }

private:
    irr::scene::ISceneNode* mesh_;  // held
    BoatParticleLook look_;
    irr::u32 clockMs_ = 0;
};

// What the race hands each boat's mesh: nothing with the wakes off.
BoatEffectsFactory boatParticleEffects(const BoatParticleLook& look);

} // namespace kelvane
