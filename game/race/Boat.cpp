/*
 * Ties a boat's motion model to its Irrlicht scene node. stepSpeed advances the speed and pitch,
 * while OnAnimate runs once per scene animation pass and handles banking, finished animators, fog,
 * sound and effects. The two keep separate time stamps, so each measures its own elapsed time.
 * Mesh and effects may both be absent, and the methods that use the effects check for that.
 */
#include "game/race/Boat.h"

#include "game/race/BoatSound.h"
#include "game/engine/FogSky.h"
#include "game/race/RaceSetup.h"
#include "game/engine/SceneHelpers.h"
#include "settings/SettingsKeys.h"

#include <algorithm>

namespace kelvane {

using namespace irr;

namespace {

constexpr float kThinFogStart = 1000.f;
constexpr float kThinFogEnd = 10000.f;

// Unsigned subtraction survives the timer's wrap: from 4294967290 to 10 gives 16 ms, or 0.016 s. A
// time before the previous one would come out as a huge step.
float secondsBetween(u32 from, u32 to) { return static_cast<u32>(to - from) / 1000.f; }

} // namespace

Boat::Boat(scene::ISceneNode* parent, s32 id, const core::vector3df& position, bool player, int index,
           scene::ISceneManager* smgr, u32 startMs)
    : scene::ISceneNode(parent, smgr, id, position), lastSpeedTime_(startMs), player_(player),
      lastAnimateTime_(startMs), index_(index)
{
    scene::IAnimatedMesh* mesh = SceneManager->getMesh(kBoatMesh);
    if (!mesh) return;
    meshNode_ = SceneManager->addMeshSceneNode(mesh->getMesh(0, 255, -1, -1), this, -1);
    if (!meshNode_) return;
    meshNode_->setMaterialFlag(video::EMF_LIGHTING, true);
    meshNode_->getMaterial(0).Shininess = 50.f;
}

void Boat::attachEffects(const BoatEffectsFactory& make)
{
    if (meshNode_ && make) effects_ = make(meshNode_);
}

Boat::~Boat()
{
    // The race holds a plain pointer to this boat, which would dangle otherwise.
    if (race_) race_->forgetBoat(this);
}

void Boat::stepSpeed(u32 nowMs)
{
    const float seconds = secondsBetween(lastSpeedTime_, nowMs);
    lastSpeedTime_ = nowMs;
    LeaderState leader;
    // Copies the leader's state as it stands now, so the order in which boats are stepped decides
    // which frame's values are followed.
    if (leader_) leader = leader_->motion_.asLeader();
    motion_.updateSpeed(seconds, leader_ ? &leader : nullptr);
    // During a boost the acceleration is not updated, so a pitch taken from it would be stale.
    if (!motion_.boosting) {
        core::vector3df rotation = getRotation();
        rotation.X = motion_.pitch();
        setRotation(rotation);
    }
}

void Boat::endBoost()
{
    motion_.endBoost();
    stopFlames();
}

void Boat::setBankTarget(float x) { bankTarget_ = std::clamp(x, 0.f, 1.f); }

void Boat::startFlames()
{
    if (effects_) effects_->startFlames();
}

void Boat::stopFlames()
{
    if (effects_) effects_->stopFlames();
}

void Boat::setWakes(bool on)
{
    if (effects_) effects_->setWakes(on);
}

void Boat::OnAnimate(u32 timeMs)
{
    const float seconds = secondsBetween(lastAnimateTime_, timeMs);
    lastAnimateTime_ = timeMs;
    const float k = std::clamp(seconds, 0.f, 1.f);
    // Closes part of the gap to the target: 2% in a 0.02 s frame. A frame of a second or more
    // lands on it exactly, and the factor stays within 0..1.
    bankFactor_ = (1.f - k) * bankFactor_ + k * bankTarget_;

    // A finished jump is taken off in the first frame after it ended.
    hasAnimator_ = false;
    for (scene::ISceneNodeAnimator* animator : Animators) {
        if (animator->hasFinished()) {
            // Removal changes the list being walked and may free the animator, so the loop must
            // end here.
            removeAnimator(animator);
            break;
        }
        hasAnimator_ = true;
    }

    if (player_) updateWeather(seconds);
    soundPitch_.step(seconds, motion_.acceleration);
    // Runs before the base class moves the node, so the distance comes from the position last
    // computed before this frame's move.
    reportToSound();
    ISceneNode::OnAnimate(timeMs);
    // After the boat's own animators and the mesh have moved: the effects
    // spread their particles along where the mesh is now.
    if (effects_) effects_->update(seconds);
}

void Boat::updateWeather(float seconds)
{
    weather_.step(seconds, motion_.speedFraction(), motion_.acceleration);
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    if (driver)
        driver->setFog(video::SColor(255, 0, 0, 0), video::EFT_FOG_EXP, kThinFogStart, kThinFogEnd,
                       weather_.fogDensity(), true, false);
    // The fog is black, so the sky is darkened to grey to match it, instead of being fogged
    // itself.
    const u32 grey = weather_.skyBrightness();
    NodeList skies;
    findNodesByType(kFogSkyBoxType, skies, SceneManager->getRootSceneNode());
    for (scene::ISceneNode* sky : skies) {
        if (auto* tinted = dynamic_cast<TintedSky*>(sky)) tinted->setVertexColor(video::SColor(255, grey, grey, grey));
        for (u32 i = 0; i < sky->getMaterialCount(); ++i) {
            // With lighting off the vertex colour shows directly, and with fog off the sky is not
            // darkened twice.
            sky->getMaterial(i).Lighting = false;
            sky->getMaterial(i).FogEnable = false;
        }
    }
}

void Boat::reportToSound()
{
    BoatSound* sound = sound_;
    scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
    if (!sound || !camera) return;
    const float distance = camera->getAbsolutePosition().getDistanceFrom(getAbsolutePosition());
    sound->setBoat(index_, distance, reportedSoundPitch());
}

} // namespace kelvane
