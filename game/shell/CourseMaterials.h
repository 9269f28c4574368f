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

// `shader` may be null (no shader materials). Shader materials are used
// when the shaders run and the water is not "simple".
void prepareCourseMaterials(irr::scene::ISceneManager* smgr, ShaderMaterials* shader = nullptr, int waterQuality = 0);

// The materials of a ramp that rises during a race, as the course's other
// models got theirs at its load: the lit shader material under the same
// rule as the buoys', and fog.
RampLook courseRampLook(ShaderMaterials* shader, int waterQuality);

class CourseMaterialsModule : public CourseModule {
public:
    CourseMaterialsModule(ShaderMaterials* shader, int waterQuality) : shader_(shader), waterQuality_(waterQuality) {}
    const char* name() const override { return "course materials"; }
    void build(const CourseBuild& build) override;

private:
    ShaderMaterials* shader_;
    int waterQuality_;
};

} // namespace kelvane
