#pragma once
// One course's ground: found by its name "terrain", made hittable by rays
// through a triangle selector, asked for ground heights by the grass, and
// covered with a 10 x 10 grid of grass patches when the foliage setting is
// "all". Made on the loader thread after the scene file is read.

#include "settings/SettingsKeys.h"

#include <irrlicht.h>

#include <vector>

namespace kelvane {

class SettingsFile;

class TerrainPopulation {
public:
    static constexpr int kGrassGrid = 10;

    // Grass only with `foliage` "all".
    TerrainPopulation(irr::scene::ISceneManager* smgr, const SettingsFile& course, FoliageLevel foliage);
    ~TerrainPopulation();
    TerrainPopulation(const TerrainPopulation&) = delete;
    TerrainPopulation& operator=(const TerrainPopulation&) = delete;

    // The highest ground at world (x, z), never below the water (0): every
    // triangle of the ground's selector under that point is tried.
    float getTerrainHeight(float x, float z) const;

    irr::scene::ITriangleSelector* selector() const { return selector_; }
    const irr::core::aabbox3df& terrainBox() const { return box_; }

private:
    void findSelector(irr::scene::ISceneNode* ground);
    void addGrass(const SettingsFile& course);
    void indexGround();
    int cellOf(float offset, float perUnit) const;

    irr::scene::ISceneManager* smgr_;
    irr::scene::ITriangleSelector* selector_ = nullptr;  // held
    irr::core::aabbox3df box_;
    // The selector's triangles in world space, and a grid of cells over
    // them in x and z, each listing the triangles that reach into it.
    std::vector<irr::core::triangle3df> triangles_;
    irr::core::aabbox3df gridBox_;
    int grid_ = 0;
    float cellX_ = 0, cellZ_ = 0;  // cells per unit
    std::vector<std::vector<irr::u32>> cells_;
};

} // namespace kelvane
