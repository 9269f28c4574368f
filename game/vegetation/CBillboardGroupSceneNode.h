#pragma once
// A tree's leaves: one small textured quad per leaf, all turned together
// towards the camera and tinted by the direction of the scene's first light.

#include "game/effects/ICompatSceneNode.h"

#include <vector>

namespace kelvane {

class ShaderMaterials;

struct SBillboard {
    irr::core::vector3df position;  // node space
    irr::core::dimension2df size;
    float roll = 0;  // degrees
    irr::core::vector3df axis;
    bool hasAxis = false;
    irr::video::SColor colour;
};

class CBillboardGroupSceneNode : public ICompatSceneNode {
public:
    CBillboardGroupSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* smgr, irr::s32 id,
                             const irr::core::vector3df& position = irr::core::vector3df(0, 0, 0),
                             const irr::core::vector3df& rotation = irr::core::vector3df(0, 0, 0),
                             const irr::core::vector3df& scale = irr::core::vector3df(1, 1, 1));

    // Under OpenGL the leaves draw with the vertex-colour shader of `shader`
    // (not owned; the fixed-function look of the material without one, or
    // when the driver cannot run it).
    void setShader(ShaderMaterials* shader) { shader_ = shader; }

    void addLeaf(const irr::core::vector3df& position, const irr::core::dimension2df& size, float roll,
                 irr::video::SColor colour);
    void addAxisLeaf(const irr::core::vector3df& position, const irr::core::dimension2df& size,
                     const irr::core::vector3df& axis, float roll, irr::video::SColor colour);

    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }
    irr::video::SMaterial& getMaterial(irr::u32) override { return material_; }
    irr::u32 getMaterialCount() const override { return 1; }
    // The leaves come from the tree's design, not from the course file.
    void serializeAttributes(irr::io::IAttributes*, irr::io::SAttributeReadWriteOptions*) const override {}
    void deserializeAttributes(irr::io::IAttributes*, irr::io::SAttributeReadWriteOptions*) override {}

    const std::vector<SBillboard>& billboards() const { return billboards_; }
    const irr::scene::SMeshBuffer& buffer() const { return buffer_; }
    float radius() const { return radius_; }

    // Turns the quads to the active camera unless it moved less than about
    // 31 units (squared 1000) since the last turn.
    void updateQuads();

private:
    void tint(const irr::core::vector3df& towardsNode);

    std::vector<SBillboard> billboards_;
    float radius_ = 0;
    irr::core::aabbox3df box_{-1, -1, -1, 1, 1, 1};
    irr::video::SMaterial material_;
    irr::scene::SMeshBuffer buffer_;
    irr::core::vector3df lastCameraOffset_{0, 0, 0};
    irr::core::vector3df lastLightOffset_{0, 0, 0};
    ShaderMaterials* shader_ = nullptr;
};

} // namespace kelvane
