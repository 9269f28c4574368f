#pragma once
// The shader water is opaque and spans the whole ground, so in the frame's
// own view the ground below the surface is drawn only to be painted over
// (on Mesa's software rasteriser, most of the lower half of the screen, in
// the dearest material of the scene). While it is the scene manager's light
// manager, the ground is clipped just under the surface for that one node
// of the solid pass. The water's own passes draw outside the scene
// manager's passes and are not touched.

#include "game/engine/SceneHelpers.h"

#include <irrlicht.h>

namespace kelvane {

class UnderwaterGroundClip : public irr::scene::ILightManager {
public:
    // The plane used, and how far under the surface it keeps the ground
    // (the water covers that margin).
    static constexpr int kPlane = 0;
    static constexpr float kMargin = 0.5f;

    // `clip` outlives the clip (the game's).
    UnderwaterGroundClip(irr::scene::ISceneNode* ground, ClipPlaneTable& clip) : ground_(ground), clip_(clip) {}

    void OnPreRender(irr::core::array<irr::scene::ISceneNode*>&) override {}
    void OnPostRender() override {}
    void OnRenderPassPreRender(irr::scene::E_SCENE_NODE_RENDER_PASS pass) override { pass_ = pass; }
    void OnRenderPassPostRender(irr::scene::E_SCENE_NODE_RENDER_PASS) override {}
    void OnNodePreRender(irr::scene::ISceneNode* node) override;
    void OnNodePostRender(irr::scene::ISceneNode* node) override;

    bool clipping() const { return clipping_; }

private:
    irr::scene::ISceneNode* ground_;
    ClipPlaneTable& clip_;
    irr::scene::E_SCENE_NODE_RENDER_PASS pass_ = irr::scene::ESNRP_NONE;
    bool clipping_ = false;
};

} // namespace kelvane
