#pragma once
// The trees: the four designs "trees/<Name>.xml", each design's bark and
// leaf pictures, and for each seed the courses use a billboard picture of
// that very tree, painted from its grown mesh.

#include "tools/assetgen/OutputFolder.h"
#include "tools/assetgen/Raster.h"

#include <irrlicht.h>

#include <cstdint>
#include <string>

namespace kelvane::assetgen {

// The seeds the courses plant, per design: four seeds of four designs fill
// the generator's cache of 32 (near and far mesh each) exactly.
constexpr int kTreeSeedCount = 4;
std::int32_t treeSeed(int design, int which);

const char* treeDesignName(int design);            // "Aspen", ...
std::string treeBarkPicture(int design);            // "materials/trees/aspen_bark.png"
std::string treeLeafPicture(int design);            // "materials/trees/aspen_leaves.png"
// One billboard per sky, painted under that sky's sun ("day", "dusk", "overcast").
std::string treeBillboardPicture(int design, std::int32_t seed, const std::string& sky);

Raster barkPicture(int design);
Raster leafPicture(int design);
// The tree of that design and seed as the tree node's billboard shows it:
// seen from the side, its base at the bottom edge, as wide as the quad, lit
// as the tree node lights its leaves under a sun in the direction `toSun`.
Raster treeBillboard(int design, std::int32_t seed, int size, irr::core::vector3df toSun);

void writeTrees(OutputFolder& out);

} // namespace kelvane::assetgen
