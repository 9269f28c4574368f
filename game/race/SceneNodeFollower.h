#pragma once
// A node under the scene root that jumps to another node's world position
// every frame and, when it holds a camera, aims that camera at itself: the
// camera rig rides with the trainee's group without taking its tilt.

#include <irrlicht.h>

namespace kelvane {

class SceneNodeFollower : public irr::scene::ISceneNode {
public:
    // `target` and `camera` belong to the same course scene as the follower,
    // which animates after them; neither is grabbed. `smgr` defaults to the
    // engine's scene manager.
    SceneNodeFollower(irr::scene::ISceneNode* target, irr::scene::ICameraSceneNode* camera, irr::s32 id,
                      irr::scene::ISceneManager* smgr = nullptr);

    void OnAnimate(irr::u32 timeMs) override;
    void render() override {}
    const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override { return box_; }
    irr::scene::ESCENE_NODE_TYPE getType() const override { return irr::scene::ESNT_EMPTY; }

    // Stands at the target's world position now (its parents brought up to
    // date first) and aims the camera there.
    void placeAtTarget();

    bool active = true;

private:
    irr::core::aabbox3d<irr::f32> box_{-1, -1, -1, 1, 1, 1};
    irr::scene::ISceneNode* target_;
    irr::scene::ICameraSceneNode* camera_;
};

} // namespace kelvane
