/*
 * Puts a ramp on the path ahead and sends the boat over it. The tank is emptied and the boost
 * counted before anything can fail; then come the ramp node, the boat's jump and the ramp's rise.
 * Both animators start from the same timer time, and the rise animator also queues the ramp for
 * deletion at its end.
 */
#include "game/race/RaceRamps.h"

#include "game/core/FourCC.h"
#include "game/engine/SceneHelpers.h"
#include "game/race/Boat.h"
#include "game/race/JumpAnimator.h"
#include "game/core/RaceHud.h"
#include "game/race/RampAnimator.h"
#include "game/race/SplineAnimator.h"
#include "game/sound/Sound.h"

#include <cmath>

namespace kelvane {

using namespace irr;

namespace {

const core::vector3df kRampScale(1.2f, 0.5f, 0.4f);
// RampAnimator takes the node's y on its first run as its low end, so the ramp also sinks back to
// this depth.
constexpr float kSunkY = -100.f;
// Risen in 2 s to 15 below the water (the ramp's top stands out of it),
// held 5 s, lowered in 2 s.
constexpr float kRiseSeconds = 2.f, kHoldSeconds = 5.f, kRisenY = -15.f;
constexpr s32 kPolysPerOctreeNode = 32;

} // namespace

float rampYaw(float dx, float dz)
{
    // Along +z (0, 1) the angle is 0 and the yaw -90; along +x it is 90 and the yaw 0; along -x it
    // is -90, wrapped to 270, and the yaw 180.
    float a = std::atan2(dx, dz) * core::RADTODEG;
    if (a < 0.f) a += 360.f;
    return a - 90.f;
}

bool RaceRamps::nitroFull() const { return hud_ && hud_->nitroFull(); }

void RaceRamps::placeRamp(const SplineAnimator& path, scene::ISceneNode* boatNode, std::int32_t raceMs, u32 nowMs)
{
    if (hud_) hud_->beginNitroEmptying();
    ++boosts_;
    if (!boatNode) return;
    const core::vector3df a = path.pathPointAt(raceMs);
    // The heading comes from a second path point 250 ms further on; the wider type keeps the sum
    // from overflowing.
    core::vector3df d = path.pathPointAt(static_cast<std::int64_t>(raceMs) + 250) - a;
    d.normalize();

    if (modelMissing_) return;
    scene::ISceneManager* smgr = boatNode->getSceneManager();
    scene::IAnimatedMesh* mesh = smgr->getMesh("models/ramp.3ds");
    if (!mesh) {
        // Asked again every frame while the tank empties or every ramp is on:
        // the engine would look for the file, and log it, each time.
        modelMissing_ = true;
        return;
    }
    scene::IMeshSceneNode* ramp =
        smgr->addMeshSceneNode(mesh->getMesh(0, 255, -1, -1), smgr->getRootSceneNode(), fourCC("RAMP"),
                               core::vector3df(a.X, kSunkY, a.Z), core::vector3df(0, rampYaw(d.X, d.Z), 0), kRampScale);
    if (!ramp) return;
    markStaticMeshes(ramp);
    ramp->setMaterialTexture(0, smgr->getVideoDriver()->getTexture("materials/rampflat.png"));
    if (look_) look_(ramp);
    scene::ITriangleSelector* selector =
        smgr->createOctreeTriangleSelector(ramp->getMesh(), ramp, kPolysPerOctreeNode);
    ramp->setTriangleSelector(selector);

    if (auto* boat = dynamic_cast<Boat*>(boatNode)) {
        auto* jump = new JumpAnimator(boat, selector, nowMs, sounds_, hold_);
        boat->beginBoost();
        boat->addAnimator(jump);
        ++jumps_;
        jump->drop();
    }
    // Dropped only here, since the jump above is still handed the selector; the ramp keeps its own
    // reference.
    if (selector) selector->drop();

    auto* rise = new RampAnimator(kRiseSeconds, kHoldSeconds, kRisenY, nowMs, hold_);
    if (sounds_) sounds_->play("ramp_up.wav", 0, 0.f);
    ramp->addAnimator(rise);
    rise->drop();
}

} // namespace kelvane
