/*
 * Draws a tree as a full mesh, a coarser mesh or a flat picture, depending on how far the camera
 * is. Growing passes generated meshes to setMeshes, which replaces the held buffers and the leaf
 * group together. Registration then measures the squared camera distance, and both detail and
 * render work from that stored number, so a draw relies on the registration before it. The derived
 * node adds the generator, the seed and a leaf material that outlives any one leaf group.
 */
#include "game/vegetation/CTreeSceneNode.h"

#include "settings/SettingsKeys.h"
#include "game/vegetation/CBillboardGroupSceneNode.h"
#include "game/vegetation/CTreeGenerator.h"

namespace kelvane {

using namespace irr;

CTreeSceneNode::CTreeSceneNode(scene::ISceneNode* parent, scene::ISceneManager* smgr, s32 id,
                               const core::vector3df& position, const core::vector3df& rotation,
                               const core::vector3df& scale)
    : ICompatSceneNode(parent, smgr, id, position, rotation, scale)
{
    billboardMaterial_.MaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    billboardMaterial_.Lighting = false;
    const core::vector3df up(0, 1, 0);
    const video::SColor white(255, 255, 255, 255);
    // The corners run bottom left, top left, top right, bottom right. buildBillboard fills in
    // their positions later and must keep this order.
    billboard_.Vertices.push_back(video::S3DVertex(core::vector3df(), up, white, core::vector2df(0, 1)));
    billboard_.Vertices.push_back(video::S3DVertex(core::vector3df(), up, white, core::vector2df(0, 0)));
    billboard_.Vertices.push_back(video::S3DVertex(core::vector3df(), up, white, core::vector2df(1, 0)));
    billboard_.Vertices.push_back(video::S3DVertex(core::vector3df(), up, white, core::vector2df(1, 1)));
    for (u16 i : {2, 1, 0, 0, 3, 2}) billboard_.Indices.push_back(i);
}

CTreeSceneNode::~CTreeSceneNode()
{
    if (nearBuffer_) nearBuffer_->drop();
    if (farBuffer_) farBuffer_->drop();
}

void CTreeSceneNode::setMeshes(STreeMesh* nearMesh, STreeMesh* farMesh, video::ITexture* billboardTexture)
{
    billboardMaterial_.setTexture(0, billboardTexture);
    // With the remembered offset at zero, the next picture drawn from 100 units away or more is
    // built anew.
    lastBillboardOffset_.set(0, 0, 0);
    if (nearBuffer_) nearBuffer_->drop();
    if (farBuffer_) farBuffer_->drop();
    nearBuffer_ = farBuffer_ = nullptr;
    if (leafNode_) {
        leafNode_->remove();
        leafNode_ = nullptr;
    }
    // This discards a box measured by an earlier growth, so growFromGenerator has to store its
    // measurement after this call.
    treeBox_ = defaultBox_;
    if (billboardOnly_) return;
    if (nearMesh) {
        nearBuffer_ = nearMesh->buffer;
        nearBuffer_->grab();
        if (!nearMesh->leaves.empty()) {
            leafNode_ = new CBillboardGroupSceneNode(this, SceneManager, -1);
            leafNode_->setShader(leafShader_);
            for (const STreeLeaf& leaf : nearMesh->leaves) {
                if (leaf.hasAxis)
                    leafNode_->addAxisLeaf(leaf.position, leaf.size, leaf.axis, leaf.roll, leaf.colour);
                else
                    leafNode_->addLeaf(leaf.position, leaf.size, leaf.roll, leaf.colour);
            }
            leafNode_->drop();
        }
        // Half the box diagonal: an extent of 60 x 80 x 0 gives 50. It is added to both switching
        // distances, so large trees keep their detail longer.
        radius_ = nearBuffer_->getBoundingBox().getExtent().getLength() * 0.5f;
    }
    if (farMesh) {
        farBuffer_ = farMesh->buffer;
        farBuffer_->grab();
    }
}

void CTreeSceneNode::growFromGenerator(CTreeGenerator* generator, std::int32_t seed, video::ITexture* billboardTexture)
{
    if (billboardOnly_ || !generator) {
        setMeshes(nullptr, nullptr, billboardTexture);
        // The picture stands for the tree this seed grows: as tall and as
        // wide as its branches, grown here only to be measured.
        if (generator) {
            STreeMesh* measured = generator->buildTreeMesh(6, seed, false, 0);
            treeBox_ = measured->buffer->getBoundingBox();
            radius_ = treeBox_.getExtent().getLength() * 0.5f;
            measured->drop();
        }
        return;
    }
    // Each call returns a reference owned here. setMeshes grabs the buffers it keeps, so both
    // meshes are dropped once it returns.
    STreeMesh* nearMesh = generator->buildTreeMesh(6, seed, true, 0);
    STreeMesh* farMesh = generator->buildTreeMesh(4, seed, false, 1);
    setMeshes(nearMesh, farMesh, billboardTexture);
    nearMesh->drop();
    farMesh->drop();
}

const core::aabbox3df& CTreeSceneNode::getBoundingBox() const
{
    return nearBuffer_ ? nearBuffer_->getBoundingBox() : treeBox_;
}

video::SMaterial& CTreeSceneNode::getMaterial(u32 i)
{
    return i == 1 ? billboardMaterial_ : treeMaterial_;
}

void CTreeSceneNode::OnRegisterSceneNode()
{
    if (!IsVisible) return;
    cameraDistance_ = 0;
    if (scene::ICameraSceneNode* camera = SceneManager->getActiveCamera()) {
        core::vector3df centre = getBoundingBox().getCenter();
        AbsoluteTransformation.rotateVect(centre);
        centre += getAbsolutePosition();
        const core::vector3df d = camera->getAbsolutePosition() - centre;
        cameraDistance_ = static_cast<double>(d.X) * d.X + static_cast<double>(d.Y) * d.Y + static_cast<double>(d.Z) * d.Z;
    }
    if (leafNode_) {
        // With a radius of 50 the leaves vanish beyond 650 units, compared as 422500. This must be
        // settled before the base class call below, which passes registration on to the children.
        const double b = BillboardDistance + radius_;
        leafNode_->setVisible(b * b >= cameraDistance_);
    }
    SceneManager->registerNodeForRendering(this);
    ISceneNode::OnRegisterSceneNode();
}

CTreeSceneNode::Detail CTreeSceneNode::detail() const
{
    const double d = DetailDistance + radius_, b = BillboardDistance + radius_;
    // With the default distances and a radius of 50, the near mesh serves up to 250 units, the far
    // mesh up to 650 and the picture beyond that. The picture is tested first because its range
    // also meets the far mesh's condition. Without a picture texture the far mesh stays in use,
    // and without a far mesh the near one does.
    if (billboardOnly_ || (b * b < cameraDistance_ && billboardMaterial_.getTexture(0))) return Detail::Billboard;
    if (d * d < cameraDistance_ && farBuffer_) return Detail::Far;
    return nearBuffer_ ? Detail::Near : Detail::Nothing;
}

void CTreeSceneNode::buildBillboard(const core::vector3df& cameraPosition)
{
    const core::vector3df p = getAbsolutePosition();
    core::vector3df view = p - cameraPosition;
    view.normalize();
    core::vector3df up(0, 1, 0);
    AbsoluteTransformation.rotateVect(up);
    // The transformed vector's length is the node's vertical scale: a box 10 high at scale 2 gives
    // a picture 20 high.
    const float upScale = up.getLength();
    up.normalize();
    core::vector3df side = view.crossProduct(up);
    side.normalize();
    const core::vector3df e = getBoundingBox().getExtent();
    up *= upScale * e.Y;
    core::vector3df across(1, 0, 1);
    AbsoluteTransformation.rotateVect(across);
    // The vector (1, 0, 1) is about 1.414 long, so dividing by 1.4 leaves roughly the horizontal
    // scale. An unscaled box of 30 x 40 has a diagonal of 50 and a picture about 50.5 wide.
    const float width = core::vector3df(e.X, 0, e.Z).getLength() * across.getLength() / 1.4f;
    side *= width / 2;
    billboard_.Vertices[0].Pos = p - side;
    billboard_.Vertices[1].Pos = p - side + up;
    billboard_.Vertices[2].Pos = p + side + up;
    billboard_.Vertices[3].Pos = p + side;
}

void CTreeSceneNode::render()
{
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    if (!driver) return;
    const double d = DetailDistance + radius_;
    switch (detail()) {
    case Detail::Billboard: {
        scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
        if (!camera) return;
        const core::vector3df offset = camera->getAbsolutePosition() - getAbsolutePosition();
        // Beyond the detail distance the picture is turned at each draw. Nearer, it is turned only
        // after the camera has moved 100 units relative to the tree, 10000 being that distance
        // squared.
        if (d * d < cameraDistance_ || (offset - lastBillboardOffset_).getLengthSQ() >= 10000.0f) {
            buildBillboard(camera->getAbsolutePosition());
            lastBillboardOffset_ = offset;
        }
        // The corners are already in world space, so the node's own transform must not be applied
        // again.
        driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
        driver->setMaterial(billboardMaterial_);
        driver->drawMeshBuffer(&billboard_);
        break;
    }
    case Detail::Far:
        driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
        driver->setMaterial(treeMaterial_);
        driver->drawMeshBuffer(farBuffer_);
        break;
    case Detail::Near:
        driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
        driver->setMaterial(treeMaterial_);
        driver->drawMeshBuffer(nearBuffer_);
        break;
    case Detail::Nothing: break;
    }
}

void setLeafMaterial(video::SMaterial& material)
{
    material.MaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL_REF;
    material.setFlag(video::EMF_ANISOTROPIC_FILTER, false);
    material.setFlag(video::EMF_BILINEAR_FILTER, false);
    material.setFlag(video::EMF_TRILINEAR_FILTER, true);
}

CTreeSceneNodeEx::CTreeSceneNodeEx(scene::ISceneNode* parent, scene::ISceneManager* smgr, CTreeGenerator* generator,
                                   std::uint8_t designIndex, FoliageLevel foliage, s32 id, const core::vector3df& position,
                                   const core::vector3df& rotation, const core::vector3df& scale)
    : CTreeSceneNode(parent, smgr, id, position, rotation, scale), generator_(generator), designIndex_(designIndex),
      foliage_(foliage)
{
    if (generator_) generator_->grab();
    setLeafMaterial(leafMaterial_);
    if (foliage == kFoliageSimple) billboardOnly_ = true;
}

CTreeSceneNodeEx::~CTreeSceneNodeEx()
{
    if (generator_) generator_->drop();
}

video::SMaterial& CTreeSceneNodeEx::getMaterial(u32 i)
{
    if (i == 2) return leafNode_ ? leafNode_->getMaterial(0) : leafMaterial_;
    return CTreeSceneNode::getMaterial(i);
}

void CTreeSceneNodeEx::changeSeed(std::int32_t seed)
{
    seed_ = seed;
    // Growing removes the leaf group together with its material, so the look is saved first and
    // given to the new group. If the new tree has no leaves, the saved copy waits for a later
    // growth.
    if (leafNode_) leafMaterial_ = leafNode_->getMaterial(0);
    growFromGenerator(generator_, seed, billboardMaterial_.getTexture(0));
    if (leafNode_) leafNode_->getMaterial(0) = leafMaterial_;
}

void CTreeSceneNodeEx::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    CTreeSceneNode::serializeAttributes(out, options);
    out->addInt("Seed", seed_);
    // The requested value is written, not the effective one, so a tree reduced to a picture by the
    // foliage setting does not save that as its own choice.
    out->addBool("Billboard Only", requestedBillboardOnly_);
}

void CTreeSceneNodeEx::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    CTreeSceneNode::deserializeAttributes(in, options);
    requestedBillboardOnly_ = in->getAttributeAsBool("Billboard Only");
    // A flag already set stays set. It is settled before changeSeed because growing depends on it.
    if (!billboardOnly_) billboardOnly_ = requestedBillboardOnly_;
    changeSeed(in->getAttributeAsInt("Seed"));
}

scene::ISceneNode* CTreeSceneNodeEx::clone(scene::ISceneNode* newParent, scene::ISceneManager* newManager)
{
    if (!newParent) newParent = Parent;
    if (!newManager) newManager = SceneManager;
    auto* copy = new CTreeSceneNodeEx(newParent, newManager, generator_, designIndex_, foliage_, ID);
    // The shader must be set before growing, since setMeshes gives it to the leaf group on
    // creation.
    copy->setLeafShader(leafShader_);
    copy->growFromGenerator(generator_, seed_, billboardMaterial_.getTexture(0));
    copy->treeMaterial_ = treeMaterial_;
    copy->billboardMaterial_ = billboardMaterial_;
    if (leafNode_ && copy->leafNode_) copy->leafNode_->getMaterial(0) = leafNode_->getMaterial(0);
    copy->cloneMembers(this, newManager);
    copy->seed_ = seed_;
    copy->requestedBillboardOnly_ = requestedBillboardOnly_;
    // The new parent holds the copy, so the caller receives a pointer without a reference of its
    // own.
    copy->drop();
    return copy;
}

} // namespace kelvane
