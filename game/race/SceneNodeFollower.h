#pragma once
// A node under the scene root that jumps to another node's world position
// every frame and, when it holds a camera, aims that camera at itself: the
// camera rig rides with the trainee's group without taking its tilt.

#include <irrlicht.h>

namespace kelvane {

class EngineTimer;
class RaceHud;
class RaceScene;

class SceneNodeFollower : public irr::scene::ISceneNode {
public:
    // `target` and `camera` (either may be null) are held until the follower
    // goes. The follower stands under `smgr`'s scene root.
    // While it follows, it asks `hud` (when given) for the nitro banner
    // whenever the tank is full. It stands still while `hold` (may be null:
    // never) is held.
    SceneNodeFollower(irr::scene::ISceneNode* target, irr::scene::ICameraSceneNode* camera, irr::s32 id,
                      irr::scene::ISceneManager* smgr, RaceHud* hud = nullptr, const EngineTimer* hold = nullptr);
    ~SceneNodeFollower() override;
    SceneNodeFollower(const SceneNodeFollower&) = delete;
    SceneNodeFollower& operator=(const SceneNodeFollower&) = delete;

    void OnAnimate(irr::u32 timeMs) override;
    void render() override {}
    const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override { return box_; }
    irr::scene::ESCENE_NODE_TYPE getType() const override { return irr::scene::ESNT_EMPTY; }

    // Stands at the target's world position now (its parents brought up to
    // date first) and aims the camera there.
    void placeAtTarget();

    irr::scene::ICameraSceneNode* camera() const { return camera_; }
    void setHud(RaceHud* hud) { hud_ = hud; }
    // The race whose nodes the follower is among, told when it goes (not
    // owned; nullptr: none).
    void setRace(RaceScene* race) { race_ = race; }

    bool active = true;

private:
    irr::core::aabbox3d<irr::f32> box_{-1, -1, -1, 1, 1, 1};
    irr::scene::ISceneNode* target_;
    irr::scene::ICameraSceneNode* camera_;
    RaceHud* hud_;
    const EngineTimer* hold_;
    RaceScene* race_ = nullptr;
};

} // namespace kelvane
