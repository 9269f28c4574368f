#pragma once
// Anti-aliased shapes drawn into coverage masks: the vector side of the
// title pictures, bar pictures and boat textures.

#include "tools/assetgen/Raster.h"

#include <vector>

namespace kelvane::assetgen {

struct Point {
    float x = 0, y = 0;
};

// Fills a closed polygon (non-zero winding) with exact horizontal and
// five-step vertical anti-aliasing.
void fillPolygon(Mask& mask, const std::vector<Point>& polygon);
void fillEllipse(Mask& mask, float cx, float cy, float rx, float ry);
void fillRoundedRect(Mask& mask, float x0, float y0, float x1, float y1, float radius);
// A line of `width` along the points, with round ends and joins.
void strokePolyline(Mask& mask, const std::vector<Point>& points, float width);

// Points of a cubic Bezier curve from a to d (both included).
std::vector<Point> bezier(Point a, Point b, Point c, Point d, int steps);

} // namespace kelvane::assetgen
