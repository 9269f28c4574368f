#pragma once
// Course-wide material fix-ups at the end of a load: the detail-mapped
// ground and the buoys on the shader manager's materials (when the shaders
// run), no shine on the ground, tiled detail maps, fog on everything, solid
// where the driver cannot draw a material, and exponential fog from then on;
// as the course module that runs them on the loader thread after the race
// is built.

#include "game/core/CourseModule.h"
#include "game/race/RaceRamps.h"

#include <irrlicht.h>

namespace kelvane {

class ShaderMaterials;

// `shader` may be null (no shader materials). `shaded`: the course has the
// shader water, and its models the shader manager's lit materials (the
// root decides it once, where it makes the water).
void prepareCourseMaterials(irr::scene::ISceneManager* smgr, ShaderMaterials* shader = nullptr, bool shaded = false);

// The materials of a ramp that rises during a race, as the course's other
// models got theirs at its load: the lit shader material as the buoys', and
// fog.
RampLook courseRampLook(ShaderMaterials* shader, bool shaded);

class CourseMaterialsModule : public CourseModule {
public:
    // Over the materials of `smgr`'s scene (which outlives the module).
    CourseMaterialsModule(irr::scene::ISceneManager* smgr, ShaderMaterials* shader, bool shaded)
        : smgr_(smgr), shader_(shader), shaded_(shaded)
    {
    }
    const char* name() const override { return "course materials"; }
    void build(const CourseBuild& build) override;

private:
    irr::scene::ISceneManager* smgr_;
    ShaderMaterials* shader_;
    bool shaded_;
};

} // namespace kelvane
