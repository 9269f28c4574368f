#pragma once
// The simple water: a flat surface over the terrain with its texture
// scrolling, and the course module that lays it after each load.

#include "game/core/CourseModule.h"

#include <irrlicht.h>

namespace kelvane {

// Main thread, after the load: a flat surface at y = 0 over the node named
// "terrain", drawn with "materials/textures/water.png" scrolling at
// (0.1, 0.1) texture units per second. Returns the surface (or nullptr).
irr::scene::ISceneNode* createSimpleWater(irr::scene::ISceneManager* smgr);

class SimpleWaterModule : public CourseModule {
public:
    const char* name() const override { return "simple water"; }
    void afterLoad() override;
};

} // namespace kelvane
