/*
 * Checks the closed curve through a list of points and the reader that takes those points from ASE
 * text. A path parameter counts laps: its fraction times the number of points gives the segment
 * and the place within it, and reverse runs the same curve the other way. Most cases use points on
 * a circle of radius 100, where point i of n is due at parameter i / n.
 */
#include "game/race/SplinePath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using kelvane::PathPoint;
using kelvane::SplinePath;

namespace {

SplinePath pathOf(int n)
{
    std::vector<PathPoint> points;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        points.push_back(PathPoint{static_cast<float>(100 * std::cos(a)), 0.f, static_cast<float>(100 * std::sin(a))});
    }
    SplinePath path;
    path.setPoints(points);
    return path;
}

float distance(const PathPoint& a, const PathPoint& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

} // namespace

TEST(SplinePath, PassesThroughItsPointsOnceALap)
{
    struct Case {
        int n;
        double t;
        bool reverse;
        int point;
    };
    // The parameter wraps into one lap: with 8 points 1.25 becomes 0.25 and gives point 2, and
    // -0.25 becomes 0.75 and gives point 6. Reverse mirrors it, so 0.125 becomes 0.875 and gives
    // point 7. A single point is the answer for any parameter.
    const Case cases[] = {
        {4, 0.0, false, 0},  {4, 0.25, false, 1}, {4, 0.75, false, 3}, {4, 1.0, false, 0},
        {8, 0.25, false, 2}, {8, 1.25, false, 2}, {8, -0.25, false, 6}, {8, 0.25, true, 6},
        {8, 0.0, true, 0},   {8, 0.125, true, 7}, {8, 3.5, false, 4},  {1, 0.7, false, 0},
    };
    for (const Case& c : cases) {
        const SplinePath path = pathOf(c.n);
        const PathPoint got = path.pointAt(c.t, c.reverse);
        const PathPoint& want = path.points()[c.point];
        EXPECT_LT(distance(got, want), 1e-3f) << "n " << c.n << " t " << c.t << " reverse " << c.reverse;
    }
}

TEST(SplinePath, CatmullRomBetweenPoints)
{
    SplinePath square;
    square.setPoints({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}});
    // i = 0, f = 0.5: p0 = point 3, p1 = point 0, p2 = point 1, p3 = point 2.
    const PathPoint mid = square.pointAt(0.125, false);
    EXPECT_FLOAT_EQ(mid.x, 5.f);
    // Halfway the weights are -1/16, 9/16, 9/16 and -1/16. Only p0 and p3 have z = 10, so z is
    // -20/16 = -1.25: the curve swings outside the square.
    EXPECT_FLOAT_EQ(mid.z, -1.25f);

    SplinePath line;
    line.setPoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}});
    // Uses points 1 to 4 only. A segment next to the closing stretch would take in a point from
    // the other end and not run straight.
    EXPECT_FLOAT_EQ(line.pointAt(2.5 / 6, false).x, 2.5f) << "evenly spaced points give a straight run";
}

TEST(SplinePath, ReverseRunsBackwards)
{
    const SplinePath path = pathOf(8);
    const PathPoint at = path.pointAt(0.25, true);
    const PathPoint later = path.pointAt(0.26, true);
    // Reversed, 0.25 is point 6 and 0.26 is 0.74 * 8 = 5.92, a little nearer to point 5.
    EXPECT_LT(distance(later, path.points()[5]), distance(at, path.points()[5]));
}

TEST(SplinePath, EmptyPathAndParametersOutsideAnyLap)
{
    SplinePath empty;
    const PathPoint origin = empty.pointAt(0.3, false);
    EXPECT_EQ(origin.x, 0.f);
    EXPECT_EQ(origin.z, 0.f);

    const SplinePath path = pathOf(8);
    for (double t : {1e12, -1e12, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        const PathPoint p = path.pointAt(t, false);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z)) << t;
        // The curve may swing slightly off the circle between points, so the limit is a little
        // above the radius of 100.
        EXPECT_LT(std::hypot(p.x, p.z), 110.f) << t;
    }
}

TEST(SplinePath, AseGivesTheFirstLineOfTheFirstShapeInThePlane)
{
    const char* text =
        "*SHAPEOBJECT {\n*SHAPE_LINE 0 {\n*SHAPE_VERTEX_KNOT 0 1 2 3\n*SHAPE_VERTEX_INTERP 1 4 5 6\n"
        "*SHAPE_VERTEX_KNOT 2 nan 1 0\n*SHAPE_VERTEX_KNOT 3 7 8 9\n}\n"
        "*SHAPE_LINE 1 {\n*SHAPE_VERTEX_KNOT 0 100 100 0\n}\n}\n"
        "*SHAPEOBJECT {\n*SHAPE_LINE 0 {\n*SHAPE_VERTEX_KNOT 0 200 200 0\n}\n}\n";
    std::size_t shapes = 0;
    const auto points = kelvane::pathPointsFromAse(text, &shapes);
    EXPECT_EQ(shapes, 2u);
    ASSERT_EQ(points.size(), 3u) << "the vertex that is not a number is left out";
    EXPECT_FLOAT_EQ(points[0].x, 1.f);
    EXPECT_FLOAT_EQ(points[0].y, 0.f);
    // The number after the keyword is the vertex index. Of the three coordinates after it the
    // second becomes z, the third is dropped and y stays 0.
    EXPECT_FLOAT_EQ(points[0].z, 2.f);
    EXPECT_FLOAT_EQ(points[1].z, 5.f) << "interpolation vertices belong to the path";
    EXPECT_FLOAT_EQ(points[2].x, 7.f);

    EXPECT_TRUE(kelvane::pathPointsFromAse("*COMMENT \"none\"\n", &shapes).empty());
    // The count is written even when there are no points: it still held 2 from the call above.
    EXPECT_EQ(shapes, 0u);
    EXPECT_TRUE(kelvane::pathPointsFromAse("*SHAPEOBJECT {\n*NODE_NAME \"x\"\n}\n", &shapes).empty());
    EXPECT_EQ(shapes, 1u);
    EXPECT_TRUE(kelvane::pathPointsFromAse("*SHAPEOBJECT {\n*SHAPE_LINE 0 {\n}\n}\n", &shapes).empty());
}
