#pragma once
// The course path without the engine: a closed, uniform Catmull-Rom curve
// through the points, one lap for every unit of the parameter.

#include <cstddef>
#include <string>
#include <vector>

namespace kelvane {

struct PathPoint {
    float x = 0.f, y = 0.f, z = 0.f;
};

class SplinePath {
public:
    void setPoints(std::vector<PathPoint> points) { points_ = std::move(points); }
    void clear() { points_.clear(); }
    std::size_t size() const { return points_.size(); }
    const std::vector<PathPoint>& points() const { return points_; }

    // The point at t in the path's own coordinates; (0, 0, 0) without points.
    // `reverse` runs the path backwards.
    PathPoint pointAt(double t, bool reverse) const;

private:
    std::vector<PathPoint> points_;
};

// The path an ASE export holds: every vertex of the first line of the first
// shape, in file order, as (x, 0, y). Vertices with a coordinate that is not
// a finite number are left out. `shapeCount` receives the number of shapes.
std::vector<PathPoint> pathPointsFromAse(const std::string& text, std::size_t* shapeCount);

} // namespace kelvane
