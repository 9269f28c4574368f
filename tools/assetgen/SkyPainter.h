#pragma once
// The six faces of a course's fog sky box, painted from one function of the
// view direction so that the faces meet without seams.

#include "tools/assetgen/CourseDesign.h"
#include "tools/assetgen/MeshData.h"
#include "tools/assetgen/Raster.h"

namespace kelvane::assetgen {

// Face order of the fog sky box's materials.
enum class SkyFace { Front, Left, Back, Right, Top, Bottom };
const char* skyFaceName(SkyFace face); // "front", "left", ...

// The direction seen through texel (u, v) of a face, following the sky
// box's vertex table (u, v in 0..1, v = 0 at the picture's top).
Vec3 skyDirection(SkyFace face, float u, float v);

Colour skyColour(const CourseDesign& design, Vec3 direction);
Raster paintSkyFace(const CourseDesign& design, SkyFace face, int size);

} // namespace kelvane::assetgen
