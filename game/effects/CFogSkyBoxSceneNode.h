#pragma once
// A sky box whose six faces are tinted as one, so that the sky darkens with
// the fog. Otherwise it looks like the engine's sky box, a small cube around
// the camera without depth writes; it is drawn after the opaque scene at the
// far plane, so only the sky that shows is shaded (by the software renderers,
// which cannot place it there, first, under the scene).

#include "game/core/FourCC.h"
#include "game/effects/ICompatSceneNode.h"

namespace kelvane {

constexpr irr::scene::ESCENE_NODE_TYPE kFogSkyBoxType = static_cast<irr::scene::ESCENE_NODE_TYPE>(fourCC("fsky"));

class CFogSkyBoxSceneNode : public ICompatSceneNode {
public:
    enum Face { Front, Left, Back, Right, Top, Bottom, FaceCount };

    // Any texture may be null; course files supply them through the materials.
    CFogSkyBoxSceneNode(irr::video::ITexture* top, irr::video::ITexture* bottom, irr::video::ITexture* left,
                        irr::video::ITexture* right, irr::video::ITexture* front, irr::video::ITexture* back,
                        irr::scene::ISceneNode* parent, irr::scene::ISceneManager* smgr, irr::s32 id);

    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override { return box_; }
    irr::video::SMaterial& getMaterial(irr::u32 i) override;
    irr::u32 getMaterialCount() const override { return FaceCount; }
    irr::scene::ESCENE_NODE_TYPE getType() const override { return kFogSkyBoxType; }
    irr::scene::ISceneNode* clone(irr::scene::ISceneNode* newParent = nullptr,
                                  irr::scene::ISceneManager* newManager = nullptr) override;

    void setVertexColor(irr::video::SColor colour);

    // The four vertices of one face (front, left, back, right, top, bottom).
    const irr::video::S3DVertex* faceVertices(int face) const { return &vertices_[face * 4]; }
    // The face an orthographic camera looking along `look` shows.
    static int faceForOrthographicView(const irr::core::vector3df& look);
    // The projection that draws the cube at the far plane.
    static irr::core::matrix4 farPlaneProjection(const irr::core::matrix4& projection);

private:
    void buildVertices(irr::f32 texelOffset);
    // After the opaque scene, at the far plane; else before everything.
    bool drawnAtFarPlane() const;

    irr::core::aabbox3d<irr::f32> box_;
    irr::u16 indices_[4] = {0, 1, 2, 3};
    irr::video::S3DVertex vertices_[4 * FaceCount];
    irr::video::SMaterial materials_[FaceCount];
};

} // namespace kelvane
