#pragma once
// Course pieces the game needs before their real versions exist: a flat
// scrolling water surface over the terrain.

#include <irrlicht.h>

namespace kelvane {

// Main thread, after the load: a flat surface at y = 0 over the node named
// "terrain", drawn with "materials/textures/water.png" scrolling at
// (0.1, 0.1) texture units per second. Returns the surface (or nullptr).
irr::scene::ISceneNode* createSimpleWater(irr::scene::ISceneManager* smgr);

} // namespace kelvane
