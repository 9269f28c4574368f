/*
 * Lays a flat, scrolling water surface at height 0 under the first node named "terrain", sized to
 * that node's bounding box. The scene's root owns the result, so the returned pointer is only
 * borrowed, and it is null when there is no such node or when the mesh or its node cannot be made.
 */
#include "game/effects/SimpleWater.h"

#include "game/engine/EngineContext.h"

#include "game/core/Log.h"
#include "game/effects/TexScrollAnimator.h"
#include "game/engine/SceneHelpers.h"

namespace kelvane {
irr::scene::ISceneNode* createSimpleWater(const EngineContext& engine)
{
    irr::scene::ISceneManager* smgr = engine.sceneManager();
    NodeList grounds;
    findNodesByName("terrain", grounds, smgr->getRootSceneNode());
    if (grounds.empty()) return nullptr;
    irr::scene::ISceneNode* ground = grounds.front();
    // The absolute transformation may be stale before the scene has been animated, and both the
    // box and the position below depend on it.
    ground->updateAbsolutePosition();
    const irr::core::aabbox3df box = ground->getTransformedBoundingBox();
    irr::core::vector3df position = ground->getAbsolutePosition();
    position.Y = 0.f;
    const irr::core::vector3df extent = box.getExtent();
    const float tile = 64.f;
    // The extra tile covers the remainder lost in the cast: an extent of 1000 gives 15 + 1 = 16
    // tiles, or 1024 units. The texture then repeats 16 / 4 = 4 times, once every 256 units.
    const irr::core::dimension2du tiles(static_cast<irr::u32>(extent.X / tile) + 1, static_cast<irr::u32>(extent.Z / tile) + 1);
    irr::scene::IAnimatedMesh* mesh = smgr->addHillPlaneMesh(
        "kelvane_water", irr::core::dimension2df(tile, tile), tiles, nullptr, 0.f, irr::core::dimension2df(0, 0),
        irr::core::dimension2df(static_cast<float>(tiles.Width) / 4.f, static_cast<float>(tiles.Height) / 4.f));
    if (!mesh) {
        logPrint("Error creating water mesh.\n");
        return nullptr;
    }
    // The surface is centred on the ground's box, wherever its origin sits.
    position.X = box.getCenter().X;
    position.Z = box.getCenter().Z;
    irr::scene::ISceneNode* water = smgr->addMeshSceneNode(mesh->getMesh(0), nullptr, -1, position);
    // The mesh cache finds meshes by name, so leaving this one in would hand the old size to the
    // next ground. It goes only after the node has taken its own reference.
    smgr->getMeshCache()->removeMesh(mesh);
    if (!water) {
        logPrint("Error: Could not create water.\n");
        return nullptr;
    }
    irr::video::SMaterial& m = water->getMaterial(0);
    irr::video::ITexture* texture = smgr->getVideoDriver()->getTexture("materials/textures/water.png");
    m.setTexture(0, texture);
    m.MaterialType = irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    if (!texture) {
        // Without its picture the lake is still a lake: deep blue, half clear.
        smgr->getMeshManipulator()->setVertexColors(static_cast<irr::scene::IMeshSceneNode*>(water)->getMesh(),
                                                    irr::video::SColor(170, 24, 70, 110));
        // With no texture there is no alpha channel to read, so transparency comes from the vertex
        // colours just set.
        m.MaterialType = irr::video::EMT_TRANSPARENT_VERTEX_ALPHA;
    }
    m.Lighting = false;
    m.FogEnable = true;
    irr::ITimer* timer = engine.timer();
    irr::scene::ISceneNodeAnimator* scroll = new TexScrollAnimator(engine.engineTimer(), timer ? timer->getTime() : 0,
                                                                   irr::core::vector2df(0.1f, 0.1f));
    water->addAnimator(scroll);
    // The node holds the animator from here on; this gives up the reference from new.
    scroll->drop();
    return water;
}

void SimpleWaterModule::afterLoad() { createSimpleWater(engine_); }

} // namespace kelvane
