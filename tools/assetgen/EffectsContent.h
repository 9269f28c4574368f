#pragma once
// Pictures and meshes of the effects: water surfaces, particle puffs,
// grass tufts, the jump ramp, the nitro tank and banner, the graph blips.

#include "tools/assetgen/MeshData.h"
#include "tools/assetgen/OutputFolder.h"
#include "tools/assetgen/Raster.h"

#include <string>
#include <vector>

namespace kelvane::assetgen {

Raster waterSurface(int size);          // "materials/textures/water.png", tiling, part see-through
Raster waterNormalStrip(int frames); // "materials/textures/perlin.png": `frames` tiling normal maps side by side
Raster smokePuff(int size);             // "particles/smoke.png"
Raster fireball(int size);              // "particles/fireball.png"
Raster grassTufts();                    // "materials/grass.png": 4 columns, 2 rows of tufts
Raster rampSurface(int size);           // "materials/rampflat.png"
// The ramp: a wedge rising towards +x, where the path runs once it is
// placed; about 60 long, 40 wide, 50 high before the node's scale.
MeshData rampMesh();

void writeEffects(OutputFolder& out);
// The game's GLSL shaders, copied from <assets>/shaders into "shaders/".
void writeShaders(OutputFolder& out, const std::string& assetsDir);

} // namespace kelvane::assetgen
