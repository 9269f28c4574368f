/*
 * Draws a group of leaf billboards as one mesh buffer, so a whole group costs a single draw call.
 * Leaf i of billboards_ owns vertices 4i to 4i + 3, and everything here relies on that pairing.
 * Adding a leaf only reserves its vertices at the centre; registering the node shades their
 * colours from the first light, and rendering spreads them into quads facing the camera. Both
 * updates are skipped while light or camera has hardly moved relative to the node.
 */
#include "game/vegetation/CBillboardGroupSceneNode.h"

#include "game/effects/ShaderMaterials.h"

#include <algorithm>
#include <cmath>

namespace kelvane {

using namespace irr;

CBillboardGroupSceneNode::CBillboardGroupSceneNode(scene::ISceneNode* parent, scene::ISceneManager* smgr, s32 id,
                                                   const core::vector3df& position, const core::vector3df& rotation,
                                                   const core::vector3df& scale)
    : ICompatSceneNode(parent, smgr, id, position, rotation, scale)
{
    material_.Lighting = false;
    setIsDebugObject(true);
}

void CBillboardGroupSceneNode::addLeaf(const core::vector3df& position, const core::dimension2df& size, float roll,
                                       video::SColor colour)
{
    SBillboard b;
    b.position = position;
    b.size = size;
    b.roll = roll;
    b.colour = colour;
    billboards_.push_back(b);

    // The longer side is taken in every direction, so the box holds the quad however it turns. A 4
    // by 2 leaf reaches sqrt(5), about 2.24, from its centre, well inside the 4 allowed.
    const float m = std::max(size.Width, size.Height);
    box_.addInternalBox(core::aabbox3df(position - core::vector3df(m, m, m), position + core::vector3df(m, m, m)));
    radius_ = box_.getExtent().getLength() * 0.5f;

    // Indices are 16 bits wide, so one node has room for 65536 vertices, or 16384 leaves.
    const u16 n = static_cast<u16>(buffer_.Vertices.size());
    const core::vector3df up(0, 1, 0);
    // All four corners start at the centre and have no area until updateQuads moves them. The
    // texture coordinates fix their order: top left, top right, bottom right, bottom left.
    buffer_.Vertices.push_back(video::S3DVertex(position, up, colour, core::vector2df(0, 0)));
    buffer_.Vertices.push_back(video::S3DVertex(position, up, colour, core::vector2df(1, 0)));
    buffer_.Vertices.push_back(video::S3DVertex(position, up, colour, core::vector2df(1, 1)));
    buffer_.Vertices.push_back(video::S3DVertex(position, up, colour, core::vector2df(0, 1)));
    // Two triangles share the diagonal; the third leaf, with n = 8, gets 8, 9, 10 and 10, 11, 8.
    for (u16 i : {n, static_cast<u16>(n + 1), static_cast<u16>(n + 2), static_cast<u16>(n + 2), static_cast<u16>(n + 3), n})
        buffer_.Indices.push_back(i);
    buffer_.BoundingBox = box_;
}

void CBillboardGroupSceneNode::addAxisLeaf(const core::vector3df& position, const core::dimension2df& size,
                                           const core::vector3df& axis, float roll, video::SColor colour)
{
    addLeaf(position, size, roll, colour);
    billboards_.back().axis = axis;
    billboards_.back().hasAxis = true;
}

// Shades each leaf by its place around the node's origin, with towardsNode as the unit direction
// in which the light travels. A leaf on the lit side has a dot product of -1 and gets 0.75 of its
// colour, one at right angles 0.25, and from 0.5 upwards the factor is 0. It starts from the
// stored colour each time, so repeated calls do not darken the leaves further.
void CBillboardGroupSceneNode::tint(const core::vector3df& towardsNode)
{
    for (std::size_t i = 0; i < billboards_.size(); ++i) {
        const SBillboard& b = billboards_[i];
        core::vector3df n = b.position;
        n.normalize();
        const float f = std::clamp(-towardsNode.dotProduct(n) * 0.5f + 0.25f, 0.0f, 1.0f);
        const video::SColor c(b.colour.getAlpha(), static_cast<u32>(b.colour.getRed() * f),
                              static_cast<u32>(b.colour.getGreen() * f), static_cast<u32>(b.colour.getBlue() * f));
        for (u32 v = 0; v < 4; ++v) buffer_.Vertices[static_cast<u32>(i) * 4 + v].Color = c;
    }
}

void CBillboardGroupSceneNode::OnRegisterSceneNode()
{
    if (!IsVisible) return;
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    if (driver && driver->getDynamicLightCount() > 0) {
        // The way towards the light. The engine keeps no position for a
        // directional light (the sun), only the way it shines.
        const video::SLight& light = driver->getDynamicLight(0);
        core::vector3df d = light.Type == video::ELT_DIRECTIONAL ? -light.Direction
                                                                 : light.Position - getAbsolutePosition();
        // Recolouring touches every vertex, so it waits until the light has moved relative to the
        // node. The offset is remembered before it is negated, to be comparable with the next
        // frame's.
        if (!d.equals(lastLightOffset_, 0.000001f)) {
            lastLightOffset_ = d;
            d = -d;
            d.normalize();
            tint(d);
        }
    }
    // A built-in look becomes the vertex-colour shader, which falls back to
    // that very look when it cannot run.
    const bool opengl = driver && driver->getDriverType() == video::EDT_OPENGL;
    // The engine numbers added materials after its built-in ones, so a look already replaced by a
    // shader fails this test and is not replaced again.
    if (opengl && shader_ && material_.MaterialType <= video::EMT_ONETEXTURE_BLEND)
        material_.MaterialType = static_cast<video::E_MATERIAL_TYPE>(
            shader_->getMaterialType(kShaderVertexColour, material_.MaterialType));
    // Every driver draws the leaves in the automatic pass.
    SceneManager->registerNodeForRendering(this);
    ISceneNode::OnRegisterSceneNode();
}

void CBillboardGroupSceneNode::updateQuads()
{
    scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
    if (!camera) return;
    const core::vector3df p = camera->getAbsolutePosition();
    core::vector3df u(0, 1, 0);
    camera->getAbsoluteTransformation().rotateVect(u);

    core::vector3df c = box_.getCenter();
    AbsoluteTransformation.transformVect(c);
    core::matrix4 inverse;
    AbsoluteTransformation.getInverse(inverse);
    core::vector3df view = c - p;
    inverse.rotateVect(view);
    view.normalize();
    // One view direction, from the camera to the group's centre, serves all leaves. With u = (0,
    // 1, 0) and view = (0, 0, 1), side is (1, 0, 0) and up is (0, 1, 0).
    const core::vector3df side = u.crossProduct(view);
    const core::vector3df up = view.crossProduct(side);

    core::vector3df offset = p - c;
    inverse.rotateVect(offset);
    // The limit is a squared length, so about 31.6 units of movement since the last rebuild are
    // needed. Comparing with that rebuild, not with the previous frame, lets small steps add up.
    if ((offset - lastCameraOffset_).getLengthSQ() < 1000.0f) return;
    lastCameraOffset_ = offset;

    for (std::size_t i = 0; i < billboards_.size(); ++i) {
        const SBillboard& b = billboards_[i];
        core::vector3df h = side, v = up;
        if (b.hasAxis) {
            // A leaf with an axis keeps its height along it and turns only around it. The product
            // is not normalised, so a leaf with a unit axis narrows as the view nears that axis:
            // at 30 degrees between them it has half its width.
            h = b.axis.crossProduct(view);
            v = b.axis;
        }
        const float r = b.roll * core::DEGTORAD;
        // Roll turns both half-extents within the quad's plane; at 90 degrees the width runs along
        // v and the height along -h.
        const core::vector3df H = (h * std::cos(r) + v * std::sin(r)) * (b.size.Width / 2);
        const core::vector3df V = (v * std::cos(r) - h * std::sin(r)) * (b.size.Height / 2);
        video::S3DVertex* q = &buffer_.Vertices[static_cast<u32>(i) * 4];
        q[0].Pos = b.position - H + V;
        q[1].Pos = b.position + H + V;
        q[2].Pos = b.position + H - V;
        q[3].Pos = b.position - H - V;
    }
}

void CBillboardGroupSceneNode::render()
{
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    if (!driver || billboards_.empty()) return;
    // Done at drawing time, so the quads follow the camera that is active for this pass.
    updateQuads();
    driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
    // The light is already in the vertex colours from tint, so engine lighting stays off.
    material_.Lighting = false;
    material_.ZWriteEnable = true;
    driver->setMaterial(material_);
    driver->drawMeshBuffer(&buffer_);
}

} // namespace kelvane
