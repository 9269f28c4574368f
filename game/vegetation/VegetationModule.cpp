#include "game/vegetation/VegetationModule.h"

#include "game/vegetation/TerrainPopulation.h"

namespace kelvane {

VegetationModule::VegetationModule(irr::scene::ISceneManager* smgr) : smgr_(smgr) {}

VegetationModule::~VegetationModule() = default;

void VegetationModule::build(const CourseBuild& build)
{
    // The previous course's ground goes first.
    population_.reset();
    population_ = std::make_unique<TerrainPopulation>(smgr_, build.course);
}

void VegetationModule::endOfRun()
{
    population_.reset();
}

} // namespace kelvane
