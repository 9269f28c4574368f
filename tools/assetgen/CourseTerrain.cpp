/*
 * Makes the lake's geometry and ground pictures from a course's numbers. coursePath shapes the
 * closed loop, densePath refines it, and makeHeightField turns distance from that loop into bed,
 * beach and hills. terrainMesh and paintGround both read the finished field over the same square,
 * so the picture fits the mesh. Loops are closed without repeating the first point, and a Point's
 * y stands for world z throughout.
 */
#include "tools/assetgen/CourseTerrain.h"

#include "tools/assetgen/Noise.h"

#include <algorithm>
#include <cmath>

namespace kelvane::assetgen {

namespace {
constexpr float kTwoPi = 6.2831853f;

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Even-odd test with a ray towards +x. In a square from (0, 0) to (10, 10), the point (5, 5)
// crosses only the edge at x = 10, so it is inside. Starting j at the last point closes the loop.
bool insideLoop(const std::vector<Point>& loop, float x, float z) {
    bool inside = false;
    for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        const Point& a = loop[i];
        const Point& b = loop[j];
        // The first test skips level edges, so the division never meets a zero, and it counts a
        // corner shared by two edges consistently.
        if ((a.y > z) != (b.y > z) && x < (b.x - a.x) * (z - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

// Finds the nearest point on each edge, with t held to 0..1 so that it stays between the ends.
// Squares are compared and the root is taken once at the end, as this runs for each grid sample
// against the whole dense loop.
float distanceToLoop(const std::vector<Point>& loop, float x, float z) {
    float best = 1e30f;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Point& a = loop[i];
        const Point& b = loop[(i + 1) % loop.size()];
        const float dx = b.x - a.x, dz = b.y - a.y;
        const float len2 = dx * dx + dz * dz;
        const float t = len2 > 0 ? clamp01(((x - a.x) * dx + (z - a.y) * dz) / len2) : 0.0f;
        const float ex = a.x + t * dx - x, ez = a.y + t * dz - z;
        best = std::min(best, ex * ex + ez * ez);
    }
    return std::sqrt(best);
}
} // namespace

float loopLength(const std::vector<Point>& loop) {
    float total = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Point& a = loop[i];
        const Point& b = loop[(i + 1) % loop.size()];
        total += std::hypot(b.x - a.x, b.y - a.y);
    }
    return total;
}

// Walks the edges until the wanted length is used up. On a square of side 10, fraction 0.375 means
// 15 along, halfway down the second edge. Fractions wrap, so 1.25 is 0.25 and -0.25 is 0.75. The
// loop must have at least one point; `direction` may be null.
Point pointAlong(const std::vector<Point>& loop, float fraction, Point* direction) {
    fraction -= std::floor(fraction);
    float wanted = fraction * loopLength(loop);
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Point& a = loop[i];
        const Point& b = loop[(i + 1) % loop.size()];
        const float seg = std::hypot(b.x - a.x, b.y - a.y);
        // Rounding can leave a little length over after the last edge; the second test ends the
        // walk there, and clamp01 holds the result to the edge.
        if (wanted <= seg || i + 1 == loop.size()) {
            const float t = seg > 0 ? clamp01(wanted / seg) : 0.0f;
            if (direction) *direction = seg > 0 ? Point{(b.x - a.x) / seg, (b.y - a.y) / seg} : Point{1, 0};
            return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        }
        wanted -= seg;
    }
    return loop.front();
}

std::vector<Point> densePath(const std::vector<Point>& path, float step) {
    const float total = loopLength(path);
    // A loop 6000 long at step 8 gives 750 points. Rounding down makes the real spacing equal to
    // the step or slightly wider, unless the minimum of 8 applies.
    const int n = std::max(8, static_cast<int>(total / step));
    std::vector<Point> out;
    for (int i = 0; i < n; ++i) out.push_back(pointAlong(path, static_cast<float>(i) / n));
    return out;
}

std::vector<Point> coursePath(const CourseDesign& design) {
    // A fine polar loop r(θ) = 1 + Σ a·cos(kθ + φ), stretched in x, scaled to
    // the lap length and then resampled at equal distances, so that the
    // path's uniform spline runs at an even speed.
    std::vector<Point> fine;
    const int steps = 2048;
    for (int i = 0; i < steps; ++i) {
        const float theta = kTwoPi * i / steps;
        float r = 1.0f;
        // An amplitude of 0.2 with order 2 swings r between 0.8 and 1.2, with two bulges. The
        // order is whole, so the curve meets itself after a full turn. Amplitudes adding up to
        // less than 1 keep r positive.
        for (const Harmonic& h : design.harmonics) r += h.amplitude * std::cos(h.order * theta + h.phase);
        fine.push_back({r * std::cos(theta) * design.aspect, r * std::sin(theta)});
    }
    const float scale = design.lapLength / loopLength(fine);
    for (Point& p : fine) {
        p.x *= scale;
        p.y *= scale;
    }
    std::vector<Point> path;
    for (int i = 0; i < design.pathPoints; ++i) path.push_back(pointAlong(fine, static_cast<float>(i) / design.pathPoints));
    return path;
}

HeightField::HeightField(float minX, float minZ, float extent, int samples)
    : minX_(minX), minZ_(minZ), extent_(extent), samples_(samples), h_(static_cast<std::size_t>(samples) * samples, 0.0f) {}

float HeightField::heightAt(float x, float z) const {
    // With 161 samples the limit is 159.999, so i is at most 159 and i + 1 still lies in the grid.
    // Points outside the field take the height at its border.
    const float fx = std::clamp((x - minX_) / spacing(), 0.0f, samples_ - 1.001f);
    const float fz = std::clamp((z - minZ_) / spacing(), 0.0f, samples_ - 1.001f);
    const int i = static_cast<int>(fx), j = static_cast<int>(fz);
    const float tx = fx - i, tz = fz - j;
    return lerp(lerp(at(i, j), at(i + 1, j), tx), lerp(at(i, j + 1), at(i + 1, j + 1), tx), tz);
}

// Height on the drawn triangles, where heightAt blends all four corners. With corners 0, 0, 0 and
// d = 4, the middle of the cell is 0 here but 1 in heightAt.
float HeightField::surfaceAt(float x, float z) const {
    const float fx = std::clamp((x - minX_) / spacing(), 0.0f, samples_ - 1.001f);
    const float fz = std::clamp((z - minZ_) / spacing(), 0.0f, samples_ - 1.001f);
    const int i = static_cast<int>(fx), j = static_cast<int>(fz);
    const float tx = fx - i, tz = fz - j;
    // Each cell is cut along its diagonal from (i + 1, j) to (i, j + 1), as terrainMesh cuts it.
    const float a = at(i, j), b = at(i + 1, j), c = at(i, j + 1), d = at(i + 1, j + 1);
    if (tx + tz <= 1.0f) return a + (b - a) * tx + (c - a) * tz;
    // The far triangle is measured back from d. On the diagonal both formulas give b * tx + c *
    // tz, so there is no step between them.
    return d + (c - d) * (1.0f - tx) + (b - d) * (1.0f - tz);
}

// Uses the height difference over two cells, hence 2 * e as the upright part. Ground rising 1 per
// unit towards +x gives (-0.71, 0.71, 0).
Vec3 HeightField::normalAt(float x, float z) const {
    const float e = spacing();
    const float dx = heightAt(x + e, z) - heightAt(x - e, z);
    const float dz = heightAt(x, z + e) - heightAt(x, z - e);
    return normalised({-dx, 2 * e, -dz});
}

HeightField makeHeightField(const CourseDesign& design, const std::vector<Point>& dense) {
    float minX = dense[0].x, maxX = minX, minZ = dense[0].y, maxZ = minZ;
    for (const Point& p : dense) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.y);
        maxZ = std::max(maxZ, p.y);
    }
    // Square field reaching well past the shores so that hills fill the
    // view across the lake.
    const float margin = design.channel + design.beach + 900.0f;
    const float extent = std::max(maxX - minX, maxZ - minZ) + 2 * margin;
    const float cx = (minX + maxX) / 2, cz = (minZ + maxZ) / 2;
    // The sample count is fixed, so a larger lake gets wider cells.
    HeightField field(cx - extent / 2, cz - extent / 2, extent, 161);
    const unsigned seed = design.seed;
    for (int j = 0; j < field.samples(); ++j)
        for (int i = 0; i < field.samples(); ++i) {
            const float x = field.minX() + i * field.spacing(), z = field.minZ() + j * field.spacing();
            const bool inside = insideLoop(dense, x, z);
            float d = distanceToLoop(dense, x, z);
            // Open lakes keep the inside of the loop under water.
            if (inside && !design.island) d = -d;
            // The shore wanders into bays and points, but never comes closer
            // to the path than 85 % of the channel.
            const float wander = fractal2(x / 650.0f, z / 650.0f, seed + 3, 4, 0.55f);
            // Between 0.85 and 2.45 times the channel: 127.5 to 367.5 for a channel of 150.
            const float width = design.channel * (0.85f + 1.6f * smoothstep(0.38f, 0.68f, wander));
            // s counts beach widths from the foot of the shore: below 0 is lake bed, 0 to 1 the
            // beach, above 1 the land. Bed and beach both meet at height -2.
            const float s = (d - width) / design.beach;
            const float bedNoise = fractal2(x / 180.0f, z / 180.0f, seed + 5, 3);
            float h;
            if (s < 0) {
                // A noise value of 0.5 gives lakeDepth itself. The bed climbs to -2 over the last
                // 1.5 beach widths.
                h = lerp(-design.lakeDepth * (0.75f + 0.5f * bedNoise), -2.0f, smoothstep(-1.5f, 0.0f, s));
                if (inside && !design.island) {
                    // Islets out in an open lake, well away from the line.
                    const float clear = smoothstep(2.2f * design.channel, 3.2f * design.channel, -d);
                    const float islet = smoothstep(0.6f, 0.7f, fractal2(x / 260.0f, z / 260.0f, seed + 17, 3)) * clear;
                    h = lerp(h, 4.0f + 26.0f * fractal2(x / 90.0f, z / 90.0f, seed + 19, 3), islet);
                }
            } else if (s < 1) {
                h = lerp(-2.0f, 5.0f, smoothstep(0.0f, 1.0f, s));
            } else {
                // The hills start at a wandering distance behind the beach.
                const float foot = 1.0f + 3.0f * fractal2(x / 420.0f, z / 420.0f, seed + 9, 3);
                // With foot at 2.5 the climb starts 1.25 beach widths out and is complete at 6.5.
                const float rise = std::pow(smoothstep(foot * 0.5f, foot + 4.0f, s), 1.3f);
                const float base = fractal2(x / 700.0f, z / 700.0f, seed + 7, 5, design.roughness);
                // Peaks at 1 where the noise passes 0.5 and falls off to both sides, which draws
                // crests instead of round tops.
                const float ridge = 1.0f - std::fabs(2.0f * fractal2(x / 450.0f, z / 450.0f, seed + 11, 4, design.roughness) - 1.0f);
                h = 5.0f + design.hills * rise * (0.25f + 0.75f * base * base * 1.6f + 0.35f * ridge * ridge);
                // Small bumps fade in between s = 1 and 2, so that they leave the top of the beach
                // smooth.
                h += 3.0f * (fractal2(x / 60.0f, z / 60.0f, seed + 13, 2) - 0.5f) * smoothstep(1.0f, 2.0f, s);
            }
            field.at(i, j) = h;
        }
    return field;
}

// Vertices are added row by row, so the one at (i, j) has index j * n + i, which the triangles
// below rely on. With 161 samples that makes 25921 vertices and 51200 triangles.
MeshData terrainMesh(const HeightField& field) {
    MeshData mesh;
    const int n = field.samples();
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            Vertex v;
            v.position = {field.minX() + i * field.spacing(), field.at(i, j), field.minZ() + j * field.spacing()};
            v.normal = field.normalAt(v.position.x, v.position.z);
            v.u = static_cast<float>(i) / (n - 1);
            v.v = static_cast<float>(j) / (n - 1);
            mesh.add(v);
        }
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const auto a = static_cast<unsigned>(j * n + i);
            const unsigned b = a + 1, c = a + static_cast<unsigned>(n), d = c + 1;
            // (x0,z0) (x0,z1) (x1,z0) faces up: (b - a) x (c - a) has +y.
            mesh.triangle(a, c, b);
            // Shares the edge from b to c with the first triangle and also faces up. surfaceAt
            // assumes this same cut, so change both together.
            mesh.triangle(b, c, d);
        }
    return mesh;
}

// Points from the ground towards the sun. The baked light, the scene's light and its position all
// start from here, so their shadows and shading agree.
Vec3 skySun(const std::string& sky) {
    if (sky == "dusk") return normalised({-0.75f, 0.28f, -0.6f});
    if (sky == "overcast") return normalised({0.3f, 0.8f, -0.4f});
    return normalised({0.45f, 0.75f, -0.5f});
}

Vec3 sunDirection(const CourseDesign& design) { return skySun(design.sky); }

Raster paintGround(const CourseDesign& design, const HeightField& field, int size) {
    Raster out(size, size);
    const Vec3 sun = sunDirection(design);
    const float ambient = design.sky == "overcast" ? 0.72f : 0.5f;
    const float direct = design.sky == "overcast" ? 0.35f : 0.62f;
    const Colour sunTint = design.sky == "dusk" ? rgb(255, 214, 170) : rgb(255, 250, 240);
    const unsigned seed = design.seed;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            // Pixel centres are spread over the field's full extent, matching terrainMesh, whose u
            // and v run from 0 to 1 over the grid.
            const float x = field.minX() + (px + 0.5f) / size * field.extent();
            const float z = field.minZ() + (py + 0.5f) / size * field.extent();
            const float h = field.heightAt(x, z);
            const Vec3 n = field.normalAt(x, z);
            const float grain = fractal2(x / 14.0f, z / 14.0f, seed + 21, 3);
            const float patches = fractal2(x / 160.0f, z / 160.0f, seed + 23, 4);
            Colour c;
            if (h < -0.6f) {
                // The edges run downwards, so the blend grows with depth. At a lake depth of 14
                // the bed colour is complete at -8.4.
                c = mix(mix(design.sand, design.bed, 0.35f), design.bed, smoothstep(-0.6f, -design.lakeDepth * 0.6f, h));
                c = mix(c, rgb(60, 70, 50), 0.25f * patches);
            } else if (h < 3.0f) {
                // Wet sand darkens towards the waterline.
                c = mix(mix(design.sand, design.bed, 0.35f), design.sand, smoothstep(-0.6f, 1.2f, h));
                c = mix(c, design.grass, smoothstep(2.0f, 3.0f, h) * 0.6f);
            } else {
                c = mix(design.grass, design.forest, smoothstep(0.45f, 0.62f, patches));
                c = mix(c, mix(design.grass, design.sand, 0.4f), 0.35f * smoothstep(0.55f, 0.8f, grain));
                // Also a falling pair: rock starts where the slope reaches about 31 degrees (n.y =
                // 0.86) and is full at about 46 (0.7).
                const float steep = smoothstep(0.86f, 0.7f, n.y);
                // Flat courses with hills at 0 would divide by zero here. With hills at 120 and
                // patches at 0.5, high rock begins near height 76.
                const float high = design.hills > 0 ? smoothstep(0.55f, 0.95f, h / (design.hills * 1.4f) + 0.2f * patches) : 0.0f;
                c = mix(c, design.rock, clamp01(std::max(steep, high * 0.8f)));
                // Comes after the rock so that snow lies over it, but faces with n.y below 0.55
                // stay bare. For a snow line of 100 and patches at 0.5, snow starts at height 85
                // and is full at 110.
                if (design.snowLine > 0) c = mix(c, rgb(240, 244, 250), smoothstep(design.snowLine, design.snowLine + 25.0f, h + 30.0f * patches) * smoothstep(0.55f, 0.75f, n.y));
            }
            const float variation = 0.88f + 0.24f * grain;
            // Level ground under a day sun gets about 0.5 + 0.62 * 0.74 = 0.96 before the grain
            // varies it.
            float light = (ambient + direct * std::max(0.0f, dot(n, sun))) * variation;
            if (h < 0) light = lerp(light, 0.8f, 0.5f); // the water softens the bed's shading
            c.r = clamp01(c.r * light * sunTint.r);
            c.g = clamp01(c.g * light * sunTint.g);
            c.b = clamp01(c.b * light * sunTint.b);
            c.a = 1.0f;
            out.at(px, py) = c;
        }
    return out;
}

Raster detailTexture(unsigned seed, int size) {
    Raster out(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float n = fractal2(x / 16.0f, y / 16.0f, seed, 4, 0.55f, size / 16);
            // Noise of 0.5 gives middle grey, which Irrlicht's detail material leaves without
            // effect; lighter texels brighten the ground picture and darker ones dim it. Noise
            // from 0 to 1 maps to 0.14 to 0.86.
            const float g = 0.5f + 0.36f * (n - 0.5f) * 2.0f;
            out.at(x, y) = Colour{g, g, g, 1.0f};
        }
    return out;
}

} // namespace kelvane::assetgen
