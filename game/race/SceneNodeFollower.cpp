/*
 * Copies a target node's world position each frame and aims the camera, if it has one, at that
 * spot. It holds references to both nodes for its whole life, and its destructor tells the race
 * before letting them go.
 */
#include "game/race/SceneNodeFollower.h"

#include "game/engine/EngineTimer.h"
#include "game/core/RaceHud.h"
#include "game/race/RaceSetup.h"

namespace kelvane {

SceneNodeFollower::SceneNodeFollower(irr::scene::ISceneNode* target, irr::scene::ICameraSceneNode* camera,
                                     irr::s32 id, irr::scene::ISceneManager* smgr, RaceHud* hud,
                                     const EngineTimer* hold)
    : irr::scene::ISceneNode(nullptr, smgr, id),
      target_(target),
      camera_(camera),
      hud_(hud),
      hold_(hold)
{
    // The root takes its own reference here, so the creator can drop the follower at once.
    setParent(SceneManager->getRootSceneNode());
    setAutomaticCulling(irr::scene::EAC_OFF);
    if (target_) target_->grab();
    if (camera_) camera_->grab();
}

SceneNodeFollower::~SceneNodeFollower()
{
    if (race_) race_->forgetFollower(this);
    if (camera_) camera_->drop();
    if (target_) target_->drop();
}

namespace {

void updateWithParents(irr::scene::ISceneNode* node)
{
    // Goes up to the root first, since each node's world position is computed from its parent's.
    if (irr::scene::ISceneNode* parent = node->getParent()) updateWithParents(parent);
    node->updateAbsolutePosition();
}

} // namespace

void SceneNodeFollower::placeAtTarget()
{
    if (!target_) return;
    updateWithParents(target_);
    setPosition(target_->getAbsolutePosition());
    updateAbsolutePosition();
    if (camera_) {
        camera_->setTarget(getPosition());
        // The camera hangs under another follower, so its parents are brought up to date too.
        updateWithParents(camera_);
    }
}

void SceneNodeFollower::OnAnimate(irr::u32 timeMs)
{
    // The water's texture passes animate the scene again within the frame.
    if ((hold_ && hold_->held())) return;
    if (active && target_) {
        // Only the target itself is updated here; its parents must already have moved this frame.
        target_->updateAbsolutePosition();
        setPosition(target_->getAbsolutePosition());
        if (camera_) {
            camera_->setTarget(getPosition());
            camera_->updateAbsolutePosition();
        }
        if (hud_ && hud_->nitroFull()) hud_->startNitroBanner();
    }
    // Runs for an inactive follower as well, so that its children and animators still go on.
    ISceneNode::OnAnimate(timeMs);
}

} // namespace kelvane
