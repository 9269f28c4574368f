#pragma once
// A course path as a closed spline shape in the ASCII scene export format
// that the game reads its paths from.

#include "tools/assetgen/Shapes.h"

#include <string>
#include <vector>

namespace kelvane::assetgen {

// One closed *SHAPEOBJECT whose line holds `points` (world x, world z) as
// shape x and y: every third vertex a knot, the ones between interpolation
// vertices, all in path order.
std::string aseShapeText(const std::vector<Point>& points, const std::string& shapeName, const std::string& comment);

} // namespace kelvane::assetgen
