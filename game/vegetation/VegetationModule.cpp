/*
 * Holds one course's TerrainPopulation at a time, replaced by each build and dropped at endOfRun.
 */
#include "game/vegetation/VegetationModule.h"

#include "game/vegetation/TerrainPopulation.h"

namespace kelvane {

VegetationModule::VegetationModule(irr::scene::ISceneManager* smgr, FoliageLevel foliage)
    : smgr_(smgr), foliage_(foliage)
{
}

// Defined here, where TerrainPopulation is a complete type, because unique_ptr's deleter needs it.
VegetationModule::~VegetationModule() = default;

void VegetationModule::build(const CourseBuild& build)
{
    // The previous course's ground goes first.
    population_.reset();
    population_ = std::make_unique<TerrainPopulation>(smgr_, build.course, foliage_);
}

void VegetationModule::endOfRun()
{
    population_.reset();
}

} // namespace kelvane
