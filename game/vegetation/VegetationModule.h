#pragma once
// The vegetation as a course module: on the loader thread, right after the
// scene file (whose tree nodes the tree factory made), the course's ground
// is found and, with the foliage setting "all", covered with grass.

#include "game/core/CourseModule.h"
#include "settings/SettingsKeys.h"

#include <memory>

namespace irr::scene { class ISceneManager; }

namespace kelvane {

class TerrainPopulation;

class VegetationModule : public CourseModule {
public:
    // `foliage`: the run's, which decides the grass.
    VegetationModule(irr::scene::ISceneManager* smgr, FoliageLevel foliage);
    ~VegetationModule() override;

    const char* name() const override { return "vegetation"; }
    void build(const CourseBuild& build) override;
    void endOfRun() override;

    const TerrainPopulation* population() const { return population_.get(); }

private:
    irr::scene::ISceneManager* smgr_;
    FoliageLevel foliage_;
    std::unique_ptr<TerrainPopulation> population_;
};

} // namespace kelvane
