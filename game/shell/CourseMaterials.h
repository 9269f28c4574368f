#pragma once
// Course-wide material fix-ups at the end of a load: no shine on the ground,
// tiled detail maps, fog on everything, solid where the driver cannot draw
// a material; as the course module that runs them
// on the loader thread after the race is built.

#include "core/CourseModule.h"

#include <irrlicht.h>

namespace kelvane {

void prepareCourseMaterials(irr::scene::ISceneManager* smgr);

class CourseMaterialsModule : public CourseModule {
public:
    const char* name() const override { return "course materials"; }
    void build(const CourseBuild& build) override;
};

} // namespace kelvane
