/*
 * Turns a parameter into a position by blending the four points around it, and fills such a path
 * from ASE text. The importer sets every height to 0, so a curve through its points is flat.
 */
#include "game/race/SplinePath.h"

#include "game/ase/AseFile.h"

#include <cmath>
#include <sstream>

namespace kelvane {

PathPoint SplinePath::pointAt(double t, bool reverse) const
{
    const std::size_t n = points_.size();
    if (n == 0) return PathPoint{};
    if (reverse) t = -t;
    // Taken modulo n first, so that any t (however large, or not a number)
    // gives an index inside the path.
    double x = std::fmod(static_cast<double>(n) * t, static_cast<double>(n));
    if (!std::isfinite(x)) x = 0.0;
    // fmod keeps the sign of t, so running backwards lands below zero: with n = 4 and t = -0.25, x
    // is -1 and becomes 3, the last point.
    if (x < 0.0) x += static_cast<double>(n);
    double whole = std::floor(x);
    double f = x - whole;
    std::size_t i = static_cast<std::size_t>(whole);
    if (i >= n) {  // x just below n rounded up to n
        i = 0;
        f = 0.0;
    }
    // Adding n before subtracting 1 keeps the unsigned index from wrapping at i = 0.
    const PathPoint& p0 = points_[(i + n - 1) % n];
    const PathPoint& p1 = points_[i];
    const PathPoint& p2 = points_[(i + 1) % n];
    const PathPoint& p3 = points_[(i + 2) % n];

    const double f2 = f * f, f3 = f2 * f;
    // Hermite weights: at f = 0 only h00 is 1, so the curve passes through p1; at f = 0.5 they are
    // 0.5, 0.5, 0.125 and -0.125.
    const double h00 = 2 * f3 - 3 * f2 + 1;
    const double h01 = -2 * f3 + 3 * f2;
    const double h10 = f3 - 2 * f2 + f;
    const double h11 = f3 - f2;
    auto blend = [&](float a0, float a1, float a2, float a3) {
        // Neighbouring segments compute the same slope at their shared point, which keeps the
        // joint smooth.
        const double m1 = (a2 - a0) * 0.5, m2 = (a3 - a1) * 0.5;
        return static_cast<float>(a1 * h00 + a2 * h01 + m1 * h10 + m2 * h11);
    };
    return PathPoint{blend(p0.x, p1.x, p2.x, p3.x), blend(p0.y, p1.y, p2.y, p3.y), blend(p0.z, p1.z, p2.z, p3.z)};
}

std::vector<PathPoint> pathPointsFromAse(const std::string& text, std::size_t* shapeCount)
{
    ase::File file;
    file.load(text, ase::kShapes);
    if (shapeCount) *shapeCount = file.shapeCount();
    std::vector<PathPoint> points;
    const ase::Shape* shape = file.getShape(0);
    if (!shape || shape->lines.empty()) return points;
    for (const ase::Vec3& v : shape->lines.front()->vertices)
        if (std::isfinite(v.x) && std::isfinite(v.y)) points.push_back(PathPoint{v.x, 0.f, v.y});
    return points;
}

} // namespace kelvane
