#include "game/effects/CFogSkyBoxSceneNode.h"

#include <cmath>

namespace kelvane {

using namespace irr;

CFogSkyBoxSceneNode::CFogSkyBoxSceneNode(video::ITexture* top, video::ITexture* bottom, video::ITexture* left,
                                         video::ITexture* right, video::ITexture* front, video::ITexture* back,
                                         scene::ISceneNode* parent, scene::ISceneManager* smgr, s32 id)
    : ICompatSceneNode(parent, smgr, id), box_(0, 0, 0, 0, 0, 0)
{
    // The box is a single point that says nothing about where the sky shows, so culling by it
    // could drop the node.
    setAutomaticCulling(scene::EAC_OFF);
    // The parameters come in another order than the Face enum; this array puts them in enum order.
    video::ITexture* const textures[FaceCount] = {front, left, back, right, top, bottom};
    // One offset serves the six faces, taken from the first texture that has a width: 256 texels
    // give 1/256, about 0.0039. With no texture at hand 0.002 stays, and textures set later
    // through the materials do not change it.
    f32 texelOffset = 0.002f;
    for (video::ITexture* t : textures) {
        if (t && t->getSize().Width > 0) {
            texelOffset = 1.f / static_cast<f32>(t->getSize().Width);
            break;
        }
    }
    for (int i = 0; i < FaceCount; ++i) {
        video::SMaterial& m = materials_[i];
        m.Lighting = false;
        // In Irrlicht this switches the depth test off; the perspective path in render puts its
        // own test on a copy.
        m.ZBuffer = video::ECFN_NEVER;
        m.ZWriteEnable = false;
        // Without clamping, filtering at a border would mix in texels from the opposite edge and
        // show the seams of the cube.
        m.TextureLayer[0].TextureWrapU = video::ETC_CLAMP;
        m.TextureLayer[0].TextureWrapV = video::ETC_CLAMP;
        m.setTexture(0, textures[i]);
    }
    buildVertices(texelOffset);
}

// Pulls the texture coordinates in by `o` at both ends, so they run from o to 1 - o. The cube is
// centred on the camera, so its size of 10 does not change how large the sky looks.
void CFogSkyBoxSceneNode::buildVertices(f32 o)
{
    const f32 l = 10.f;
    const f32 t = 1.f - o;
    const video::SColor white(255, 255, 255, 255);
    struct Corner {
        f32 x, y, z, u, v;
    };
    struct FaceDef {
        f32 nx, ny, nz;
        Corner c[4];
    };
    const FaceDef faces[FaceCount] = {
        {0, 0, 1, {{-l, -l, -l, t, t}, {l, -l, -l, o, t}, {l, l, -l, o, o}, {-l, l, -l, t, o}}},
        {-1, 0, 0, {{l, -l, -l, t, t}, {l, -l, l, o, t}, {l, l, l, o, o}, {l, l, -l, t, o}}},
        {0, 0, -1, {{l, -l, l, t, t}, {-l, -l, l, o, t}, {-l, l, l, o, o}, {l, l, l, t, o}}},
        {1, 0, 0, {{-l, -l, l, t, t}, {-l, -l, -l, o, t}, {-l, l, -l, o, o}, {-l, l, l, t, o}}},
        {0, -1, 0, {{l, l, -l, t, t}, {l, l, l, o, t}, {-l, l, l, o, o}, {-l, l, -l, t, o}}},
        {0, 1, 0, {{l, -l, l, o, o}, {l, -l, -l, t, o}, {-l, -l, -l, t, t}, {-l, -l, l, o, t}}},
    };
    for (int f = 0; f < FaceCount; ++f)
        for (int k = 0; k < 4; ++k) {
            const Corner& c = faces[f].c[k];
            vertices_[f * 4 + k] =
                video::S3DVertex(c.x, c.y, c.z, faces[f].nx, faces[f].ny, faces[f].nz, white, c.u, c.v);
        }
}

void CFogSkyBoxSceneNode::OnRegisterSceneNode()
{
    if (IsVisible) {
        // Seen through a perspective camera the sky is drawn after the opaque
        // scene (the scene manager's pass after the solid one; the game has no
        // stencil shadows) and only where nothing was drawn, so each pixel is
        // shaded once. The orthographic picture covers the screen and goes first.
        SceneManager->registerNodeForRendering(this, drawnAtFarPlane() ? scene::ESNRP_SHADOW : scene::ESNRP_SKY_BOX);
    }
    ISceneNode::OnRegisterSceneNode();
}

bool CFogSkyBoxSceneNode::drawnAtFarPlane() const
{
    const scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
    if (!camera || camera->isOrthogonal()) return false;
    // The software renderers keep the eye-space depth (1/w) in their depth
    // buffer, not the projected one: the ten-unit cube stays ten units deep
    // whatever the projection says, in front of the boats, and would paint
    // over them.
    const video::IVideoDriver* driver = SceneManager->getVideoDriver();
    const video::E_DRIVER_TYPE type = driver ? driver->getDriverType() : video::EDT_NULL;
    return type != video::EDT_BURNINGSVIDEO && type != video::EDT_SOFTWARE;
}

core::matrix4 CFogSkyBoxSceneNode::farPlaneProjection(const core::matrix4& projection)
{
    // Clip z equal to clip w puts every vertex at depth 1, the cleared depth.
    core::matrix4 far(projection);
    // Irrlicht multiplies row vectors, so column 2 yields clip z and column 3 clip w. A vertex
    // with w = 10 gets z = 10, and the division gives 1.
    for (int row = 0; row < 4; ++row) far[row * 4 + 2] = far[row * 4 + 3];
    return far;
}

// Picks the face by the largest component of the direction. Ties go to X before Y before Z: (0.6,
// 0.6, -0.5) gives Front.
int CFogSkyBoxSceneNode::faceForOrthographicView(const core::vector3df& look)
{
    const f32 ax = std::fabs(look.X), ay = std::fabs(look.Y), az = std::fabs(look.Z);
    if (ax >= ay && ax >= az) return look.X > 0 ? Front : Back;
    if (ay >= az) return look.Y > 0 ? Top : Bottom;
    return look.Z > 0 ? Left : Right;
}

void CFogSkyBoxSceneNode::render()
{
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
    if (!driver || !camera) return;

    if (!camera->isOrthogonal() && !drawnAtFarPlane()) {
        // The cube itself, first, under everything the scene draws after it.
        core::matrix4 world(AbsoluteTransformation);
        world.setTranslation(camera->getAbsolutePosition());
        driver->setTransform(video::ETS_WORLD, world);
        for (int f = 0; f < FaceCount; ++f) {
            driver->setMaterial(materials_[f]);
            driver->drawIndexedTriangleFan(&vertices_[f * 4], 4, indices_, 2);
        }
        return;
    }
    if (!camera->isOrthogonal()) {
        core::matrix4 world(AbsoluteTransformation);
        world.setTranslation(camera->getAbsolutePosition());
        driver->setTransform(video::ETS_WORLD, world);
        const core::matrix4 projection = driver->getTransform(video::ETS_PROJECTION);
        driver->setTransform(video::ETS_PROJECTION, farPlaneProjection(projection));
        for (int f = 0; f < FaceCount; ++f) {
            // Drawn at the far plane and tested against what the scene left
            // there, without writing depth.
            video::SMaterial material(materials_[f]);
            material.ZBuffer = video::ECFN_LESSEQUAL;
            material.ZWriteEnable = false;
            driver->setMaterial(material);
            driver->drawIndexedTriangleFan(&vertices_[f * 4], 4, indices_, 2);
        }
        driver->setTransform(video::ETS_PROJECTION, projection);
        return;
    }

    core::vector3df look = camera->getTarget() - camera->getAbsolutePosition();
    look.normalize();
    video::ITexture* texture = materials_[faceForOrthographicView(look)].getTexture(0);
    if (!texture) return;
    const core::rect<s32> dest(core::position2d<s32>(-1, 0),
                               core::dimension2di(driver->getCurrentRenderTargetSize()));
    const core::rect<s32> source(core::position2d<s32>(0, 0), core::dimension2di(texture->getOriginalSize()));
    driver->draw2DImage(texture, dest, source);
}

video::SMaterial& CFogSkyBoxSceneNode::getMaterial(u32 i)
{
    // An index past the six faces goes to the base class rather than beyond the array.
    if (i >= FaceCount) return ISceneNode::getMaterial(i);
    return materials_[i];
}

// With the unlit materials set up here the vertex colour multiplies the texture, so white leaves
// the picture as it is.
void CFogSkyBoxSceneNode::setVertexColor(video::SColor colour)
{
    for (video::S3DVertex& v : vertices_) v.Color = colour;
}

scene::ISceneNode* CFogSkyBoxSceneNode::clone(scene::ISceneNode* newParent, scene::ISceneManager* newManager)
{
    if (!newParent) newParent = Parent;
    if (!newManager) newManager = SceneManager;
    // Null textures are enough here, because the materials and vertices are copied over below.
    auto* copy = new CFogSkyBoxSceneNode(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, newParent,
                                         newManager, ID);
    copy->cloneMembers(this, newManager);
    for (int f = 0; f < FaceCount; ++f) copy->materials_[f] = materials_[f];
    // The texel offset and the tint come with the vertices.
    for (int v = 0; v < 4 * FaceCount; ++v) copy->vertices_[v] = vertices_[v];
    // The parent holds the clone; without one the caller takes our reference.
    if (newParent) copy->drop();
    return copy;
}

} // namespace kelvane
