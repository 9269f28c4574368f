#pragma once
// The simple water: a flat surface over the terrain with its texture
// scrolling, and the course module that lays it after each load.

#include "game/core/CourseModule.h"

#include <irrlicht.h>

namespace kelvane {

class EngineContext;

// Main thread, after the load: a flat surface at y = 0 over the node named
// "terrain" of the engine's scene, drawn with "materials/textures/water.png"
// scrolling at (0.1, 0.1) texture units per second of the engine's timer.
// Returns the surface (or nullptr).
irr::scene::ISceneNode* createSimpleWater(const EngineContext& engine);

class SimpleWaterModule : public CourseModule {
public:
    // `engine` outlives the module.
    explicit SimpleWaterModule(const EngineContext& engine) : engine_(engine) {}
    const char* name() const override { return "simple water"; }
    void afterLoad() override;

private:
    const EngineContext& engine_;
};

} // namespace kelvane
