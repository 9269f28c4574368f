#pragma once
// Course pieces the game needs before their real versions exist: three
// group nodes with the camera rig's points and a camera that rides behind
// the player group, and a flat scrolling water surface over the terrain.

#include <irrlicht.h>

namespace kelvane {

// Loader thread: the three GROU groups at (0, 6, 0), the player group's
// CAMP and LOKT points, and a camera that copies them every frame.
void setUpStandInRace(irr::scene::ISceneManager* smgr);

// The fog and sky tint of a trainee at neutral speed.
void setNeutralWeather(irr::scene::ISceneManager* smgr);

// Main thread, after the load: a flat surface at y = 0 over the node named
// "terrain", drawn with "materials/textures/water.png" scrolling at
// (0.1, 0.1) texture units per second. Returns the surface (or nullptr).
irr::scene::ISceneNode* createSimpleWater(irr::scene::ISceneManager* smgr);

} // namespace kelvane
