#pragma once
// A grown tree in the course: its full branch mesh near the camera, a
// coarser one farther away and one camera-facing picture of the tree in the
// distance; its leaves are a child billboard group.

#include "game/engine/ICompatSceneNode.h"
#include "settings/SettingsKeys.h"

#include <cstdint>

namespace kelvane {

class CBillboardGroupSceneNode;
class CTreeGenerator;
class ShaderMaterials;
struct STreeMesh;

class CTreeSceneNode : public ICompatSceneNode {
public:
    CTreeSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* smgr, irr::s32 id,
                   const irr::core::vector3df& position = irr::core::vector3df(0, 0, 0),
                   const irr::core::vector3df& rotation = irr::core::vector3df(0, 0, 0),
                   const irr::core::vector3df& scale = irr::core::vector3df(1, 1, 1));
    ~CTreeSceneNode() override;

    // The shader manager the leaf groups draw through (not owned; none:
    // the fixed-function look). Takes effect at the next setMeshes.
    void setLeafShader(ShaderMaterials* shader) { leafShader_ = shader; }

    // Either mesh may be null; a billboard-only tree keeps neither.
    void setMeshes(STreeMesh* nearMesh, STreeMesh* farMesh, irr::video::ITexture* billboardTexture);
    void growFromGenerator(CTreeGenerator* generator, std::int32_t seed, irr::video::ITexture* billboardTexture);

    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3df& getBoundingBox() const override;
    irr::video::SMaterial& getMaterial(irr::u32 i) override;
    irr::u32 getMaterialCount() const override { return 2; }

    bool billboardOnly() const { return billboardOnly_; }
    CBillboardGroupSceneNode* leafNode() const { return leafNode_; }
    irr::scene::IMeshBuffer* nearBuffer() const { return nearBuffer_; }
    irr::scene::IMeshBuffer* farBuffer() const { return farBuffer_; }
    float radius() const { return radius_; }
    const irr::scene::SMeshBuffer& billboardBuffer() const { return billboard_; }

    // What render draws for the camera distance found at registration.
    enum class Detail { Billboard, Far, Near, Nothing };
    Detail detail() const;

    float DetailDistance = 200;
    float BillboardDistance = 600;

protected:
    void buildBillboard(const irr::core::vector3df& cameraPosition);

    irr::video::SMaterial treeMaterial_;
    irr::video::SMaterial billboardMaterial_;
    bool billboardOnly_ = false;
    irr::core::aabbox3df defaultBox_{-75, -1, -75, 50, 320, 65};
    // A billboard-only tree's size, measured from its grown branches; the
    // default box for a tree not grown.
    irr::core::aabbox3df treeBox_ = defaultBox_;
    float radius_ = 0;
    CBillboardGroupSceneNode* leafNode_ = nullptr;  // a child: the tree holds it as its parent
    ShaderMaterials* leafShader_ = nullptr;
    irr::scene::IMeshBuffer* nearBuffer_ = nullptr;  // held
    irr::scene::IMeshBuffer* farBuffer_ = nullptr;   // held
    irr::scene::SMeshBuffer billboard_;
    double cameraDistance_ = 0;  // squared
    irr::core::vector3df lastBillboardOffset_{0, 0, 0};
};

// Type IDs: 't', 'r', 'e' and the design index as the fourth byte.
constexpr irr::u32 treeNodeType(int designIndex)
{
    return 6648436u + 16777216u * static_cast<irr::u32>(designIndex);
}

// The leaves' look: cut-out alpha, read with trilinear filtering. Sixteen-
// fold anisotropic filtering cost a software renderer a tenth of its frame
// for no change one can see on leaves seen from a boat.
void setLeafMaterial(irr::video::SMaterial& material);

class CTreeSceneNodeEx : public CTreeSceneNode {
public:
    // With the "simple" foliage the tree is a billboard only, whatever the course file says.
    CTreeSceneNodeEx(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* smgr, CTreeGenerator* generator,
                     std::uint8_t designIndex, FoliageLevel foliage, irr::s32 id,
                     const irr::core::vector3df& position = irr::core::vector3df(0, 0, 0),
                     const irr::core::vector3df& rotation = irr::core::vector3df(0, 0, 0),
                     const irr::core::vector3df& scale = irr::core::vector3df(1, 1, 1));
    ~CTreeSceneNodeEx() override;

    void changeSeed(std::int32_t seed);
    std::int32_t seed() const { return seed_; }
    std::uint8_t designIndex() const { return designIndex_; }

    irr::scene::ESCENE_NODE_TYPE getType() const override
    {
        return static_cast<irr::scene::ESCENE_NODE_TYPE>(treeNodeType(designIndex_));
    }
    irr::video::SMaterial& getMaterial(irr::u32 i) override;
    irr::u32 getMaterialCount() const override { return 3; }
    void serializeAttributes(irr::io::IAttributes* out, irr::io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(irr::io::IAttributes* in, irr::io::SAttributeReadWriteOptions* options) override;
    irr::scene::ISceneNode* clone(irr::scene::ISceneNode* newParent = nullptr,
                                  irr::scene::ISceneManager* newManager = nullptr) override;

private:
    CTreeGenerator* generator_;  // held
    std::uint8_t designIndex_;
    FoliageLevel foliage_;  // the run's, which a clone keeps
    std::int32_t seed_ = 0;
    bool requestedBillboardOnly_ = false;
    irr::video::SMaterial leafMaterial_;  // the leaves' look while there is no leaf node
};

} // namespace kelvane
