/*
 * Paints the bark, leaf and billboard pictures of the tree designs and writes them out together
 * with the designs' XML. The design number ties everything together: it selects the name, the XML,
 * the textures and the seeds. A billboard is made by building a tree from the XML, projecting its
 * triangles and leaves onto a depth-buffered canvas with the same bark and leaf pictures, and
 * averaging that down. writeTrees runs the whole set, and the path functions give the names under
 * which the pictures are stored.
 */
#include "tools/assetgen/TreeContent.h"

#include "tools/assetgen/CourseTerrain.h"
#include "tools/assetgen/Noise.h"
#include "tools/assetgen/Shapes.h"
#include "tools/assetgen/TreeDesigns.h"
#include "game/vegetation/CTreeGenerator.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace kelvane::assetgen {

using namespace irr;

namespace {

// Indexed by design number, so the order must match treeDesignXml: writeTrees stores that XML
// under the name found here. The XML files keep the capital, the pictures use lower case.
const char* const kNames[kTreeDesignCount] = {"Aspen", "Oak", "Pine", "Willow"};

std::string lower(const char* name) {
    std::string s = name;
    // tolower is undefined for negative values, hence the cast through unsigned char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

constexpr float kTau = 6.2831853f;

// A leaf blade: pointed at both ends, `length` along `angle` from its stalk at (x, y).
std::vector<Point> blade(float x, float y, float length, float width, float angle, float roundness = 0.5f) {
    // The outline goes from stalk to tip along one side and back along the other; (-sa, ca) is the
    // sideways direction. The exponent roundness sets how full the ends are: at t = 0.1 the sine
    // is 0.31, and 0.5 gives 0.56 of the half width where 0.75 gives 0.41.
    std::vector<Point> pts;
    const float ca = std::cos(angle), sa = std::sin(angle);
    const int steps = 24;
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps;
        // This constant rounds to a float just above pi, so the sine at t = 1 is slightly
        // negative; without the max, pow would return NaN there.
        const float w = width * 0.5f * std::pow(std::max(0.0f, std::sin(t * 3.14159265f)), roundness);
        pts.push_back({x + ca * t * length - sa * w, y + sa * t * length + ca * w});
    }
    for (int i = steps; i >= 0; --i) {
        const float t = static_cast<float>(i) / steps;
        const float w = width * 0.5f * std::pow(std::max(0.0f, std::sin(t * 3.14159265f)), roundness);
        pts.push_back({x + ca * t * length + sa * w, y + sa * t * length - ca * w});
    }
    return pts;
}

// Darker along the midrib, lighter at the rim, a little varied per leaf.
void paintLeaf(Raster& out, const std::vector<Point>& shape, Colour base, float shade) {
    // The shape gets a single flat colour: shade scales red, green and blue alike, and the leaf is
    // opaque.
    Mask m(out.width(), out.height());
    fillPolygon(m, shape);
    const Colour c{base.r * shade, base.g * shade, base.b * shade, 1.0f};
    paint(out, m, c);
}

Colour tone(Colour c, float f) { return Colour{c.r * f, c.g * f, c.b * f, c.a}; }

Raster aspenLeaves(int size) {
    // The background is fully clear but carries a leaf green, so that filtering across a leaf's
    // edge mixes in green and not black. The other leaf pictures do the same with their own tint.
    Raster out(size, size, Colour{0.55f, 0.7f, 0.3f, 0.0f});
    const float s = static_cast<float>(size);
    for (int i = 0; i < 11; ++i) {
        // Leaves are spread evenly around the circle and then nudged. The second argument of
        // latticeValue differs for each property, so that angle, distance, length and colour do
        // not vary in step; the last one differs between the leaf pictures.
        const float a = kTau * i / 11 + latticeValue(i, 1, 0, 501) * 0.5f;
        const float r = s * (0.14f + 0.2f * latticeValue(i, 2, 0, 501));
        const float cx = s * 0.5f + std::cos(a) * r * 0.6f, cy = s * 0.5f + std::sin(a) * r * 0.6f;
        const float len = s * (0.26f + 0.08f * latticeValue(i, 3, 0, 501));
        const Colour c = mix(rgb(150, 196, 74), rgb(206, 214, 96), latticeValue(i, 4, 0, 501) * 0.7f);
        paintLeaf(out, blade(cx, cy, len, len * 0.85f, a, 0.75f), c, 0.85f + 0.15f * latticeValue(i, 5, 0, 501));
    }
    return out;
}

Raster oakLeaves(int size) {
    Raster out(size, size, Colour{0.3f, 0.5f, 0.2f, 0.0f});
    const float s = static_cast<float>(size);
    for (int i = 0; i < 9; ++i) {
        const float a = kTau * i / 9 + latticeValue(i, 1, 0, 502) * 0.6f;
        const float cx = s * 0.5f + std::cos(a) * s * 0.1f, cy = s * 0.5f + std::sin(a) * s * 0.1f;
        const float len = s * (0.34f + 0.08f * latticeValue(i, 2, 0, 502));
        // Blade and lobes share one mask, so that the leaf is painted once in one colour and its
        // overlapping parts show no seams.
        Mask m(size, size);
        // Lobes: round bulges along the blade, the widest near its tip.
        fillPolygon(m, blade(cx, cy, len, len * 0.3f, a, 0.6f));
        for (int k = 1; k <= 4; ++k) {
            // The lobes come in pairs, one to each side, growing outwards: the first pair sits at
            // 0.22 of the length with a radius of 0.095, the last at 0.88 with 0.2.
            const float t = 0.22f * k;
            const float rr = len * (0.06f + 0.035f * k);
            const float px = cx + std::cos(a) * t * len, py = cy + std::sin(a) * t * len;
            fillEllipse(m, px - std::sin(a) * rr * 0.7f, py + std::cos(a) * rr * 0.7f, rr, rr);
            fillEllipse(m, px + std::sin(a) * rr * 0.7f, py - std::cos(a) * rr * 0.7f, rr, rr);
        }
        const Colour c = mix(rgb(62, 112, 40), rgb(96, 136, 50), latticeValue(i, 3, 0, 502));
        paint(out, m, tone(c, 0.85f + 0.2f * latticeValue(i, 4, 0, 502)));
    }
    return out;
}

Raster pineNeedles(int size) {
    Raster out(size, size, Colour{0.2f, 0.35f, 0.25f, 0.0f});
    const float s = static_cast<float>(size);
    // Tufts of needles fanning out from a few points on a twig.
    for (int tuft = 0; tuft < 5; ++tuft) {
        const float tx = s * (0.25f + 0.5f * latticeValue(tuft, 1, 0, 503));
        const float ty = s * (0.3f + 0.4f * latticeValue(tuft, 2, 0, 503));
        for (int n = 0; n < 26; ++n) {
            const float a = kTau * n / 26 + latticeValue(tuft, n, 3, 503) * 0.3f;
            const float len = s * (0.2f + 0.14f * latticeValue(tuft, n, 4, 503));
            // Each needle has a colour of its own and therefore needs its own mask.
            Mask m(size, size);
            strokePolyline(m, {{tx, ty}, {tx + std::cos(a) * len, ty + std::sin(a) * len}}, s * 0.018f);
            const Colour c = mix(rgb(40, 84, 52), rgb(76, 120, 70), latticeValue(tuft, n, 5, 503));
            paint(out, m, c);
        }
    }
    return out;
}

Raster willowStrand(int size) {
    Raster out(size, size, Colour{0.5f, 0.65f, 0.3f, 0.0f});
    const float s = static_cast<float>(size);
    // Three hanging twigs across the quad, narrow leaves along each; the
    // quad is stretched tall in the game.
    for (int twig = 0; twig < 3; ++twig) {
        const float x = s * (0.22f + 0.28f * twig);
        Mask stem(size, size);
        // The twig runs from the top edge to the bottom edge with a slight bend.
        strokePolyline(stem, {{x, 0}, {x + s * 0.03f, s * 0.5f}, {x - s * 0.02f, s}}, s * 0.012f);
        paint(out, stem, rgb(110, 120, 60));
        for (int k = 0; k < 14; ++k) {
            const float y = s * (0.04f + 0.065f * k);
            const float side = (k % 2 == 0) ? 1.0f : -1.0f;
            // As y grows downwards, a quarter turn points straight down. Leaves lean to alternate
            // sides of that by at least 0.35 radians.
            const float a = 3.14159265f / 2 + side * (0.35f + 0.2f * latticeValue(twig, k, 1, 504));
            const Colour c = mix(rgb(140, 178, 72), rgb(186, 206, 96), latticeValue(twig, k, 2, 504));
            paintLeaf(out, blade(x, y, s * 0.2f, s * 0.07f, a, 0.7f), c, 0.9f + 0.1f * latticeValue(twig, k, 3, 504));
        }
    }
    return out;
}

Raster bark(int width, int height, Colour light, Colour dark, float furrows, float marks, std::uint32_t seed) {
    Raster out(width, height);
    // The period passed to each noise equals its number of cells across the width, 8 for the grain
    // and 6 for the eyes, so the left and right edges join when the bark wraps around a branch.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Furrows run along the branch (v); the noise tiles across (u).
            const float grain = fractal2(x * 8.0f / width, y * 2.0f / height, seed, 4, 0.55f, 8);
            // Folds the noise about its middle: 0.5 becomes 1, while 0 and 1 become 0, which turns
            // smooth blobs into narrow lines.
            const float ridge = 1.0f - std::fabs(grain * 2.0f - 1.0f);
            // A low furrows value lifts the dark end: 0.25 keeps the blend between 0.6 and 0.85, a
            // nearly even bark, while 0.95 spans 0.04 to 0.99.
            Colour c = mix(dark, light, clamp01(ridge * furrows + (1 - furrows) * 0.8f));
            if (marks > 0) {
                // Dark horizontal eyes of a smooth pale bark.
                const float eye = valueNoise2(x * 6.0f / width, y * 48.0f / height, seed + 7, 6);
                // With marks at 0.22 the darkening starts where the noise passes 0.78 and is
                // complete at about 0.87. Having 48 cells in the height against 6 in the width
                // makes the marks wide and flat.
                c = mix(c, rgb(40, 38, 34), smoothstep(1.0f - marks, 1.0f - marks * 0.6f, eye));
            }
            c.a = 1.0f;
            out.at(x, y) = c;
        }
    return out;
}

// Z-buffered triangles into a picture (the billboard painter).
struct Canvas {
    // A larger depth is nearer to the viewer, so the buffer starts far below any real value. Alpha
    // stays 0 where nothing was painted, and treeBillboard reads its coverage from that.
    int w, h;
    std::vector<Colour> colour;
    std::vector<float> depth;
    Canvas(int width, int height)
        : w(width), h(height), colour(static_cast<std::size_t>(width) * height, Colour{0, 0, 0, 0}),
          depth(static_cast<std::size_t>(width) * height, -1e30f) {}
};

// A projected vertex: x and y in canvas pixels, z as depth, u and v as texture coordinates.
struct Corner {
    float x, y, z, u, v;
};

// Tests each pixel centre in the bounding box and interpolates depth and texture coordinates with
// the three corner weights. The shade callback returns false to leave a pixel as it is.
template <typename Shade>
void fillTriangle(Canvas& c, const Corner& a, const Corner& b, const Corner& d, Shade shade) {
    // Twice the signed area. Dividing the weights by it makes them positive inside for either
    // winding, so triangles are painted from both sides; those seen edge-on are skipped before the
    // division.
    const float area = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
    if (std::fabs(area) < 1e-6f) return;
    // The box is clipped to the canvas, as the buffer index below is not checked again.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, d.x}))));
    const int x1 = std::min(c.w - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, d.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, d.y}))));
    const int y1 = std::min(c.h - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, d.y}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float w0 = ((b.x - px) * (d.y - py) - (b.y - py) * (d.x - px)) / area;
            const float w1 = ((d.x - px) * (a.y - py) - (d.y - py) * (a.x - px)) / area;
            const float w2 = 1 - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            const float z = w0 * a.z + w1 * b.z + w2 * d.z;
            const std::size_t i = static_cast<std::size_t>(y) * c.w + x;
            // On equal depth the pixel painted first stays.
            if (z <= c.depth[i]) continue;
            Colour col;
            // Shading comes before the depth write: a clear spot of a leaf must not hide what lies
            // behind it.
            if (!shade(w0 * a.u + w1 * b.u + w2 * d.u, w0 * a.v + w1 * b.v + w2 * d.v, col)) continue;
            c.depth[i] = z;
            c.colour[i] = col;
        }
}

// These names are passed to skySun and also become part of the billboard file names.
const char* const kSkies[] = {"day", "dusk", "overcast"};

// The sun a billboard is painted under: the course's sun at its height, but
// from the picture's side. Painted from +z, the leaves in view are then half
// in the sun and half turned away, as a tree seen from any side is on the
// average (the leaves' tint does not depend on the view).
core::vector3df paintedSun(core::vector3df toSun) {
    // The whole horizontal length goes into x, which keeps the sun's height: (3, 5, 4) becomes (5,
    // 5, 0) before it is normalised.
    core::vector3df s(std::sqrt(toSun.X * toSun.X + toSun.Z * toSun.Z), toSun.Y, 0);
    return s.normalize();
}

} // namespace

// Design 1 with which = 2 gives 11 + 100 + 34 = 145. As 17 and 100 share no factor, seeds of
// different designs cannot coincide while which stays between 0 and 99.
std::int32_t treeSeed(int design, int which) {
    return 11 + design * 100 + which * 17;
}

// The index is not checked here or in the path functions below: design must lie between 0 and
// kTreeDesignCount - 1.
const char* treeDesignName(int design) { return kNames[design]; }
std::string treeBarkPicture(int design) { return "materials/trees/" + lower(kNames[design]) + "_bark.png"; }
std::string treeLeafPicture(int design) { return "materials/trees/" + lower(kNames[design]) + "_leaves.png"; }
// Seed and sky are both in the name, since each pair has its own picture.
std::string treeBillboardPicture(int design, std::int32_t seed, const std::string& sky) {
    return "materials/trees/" + lower(kNames[design]) + "_billboard_" + std::to_string(seed) + "_" + sky + ".png";
}

// Just the first design asks for marks. The default branch serves design 3, and would also take
// any number outside the range.
Raster barkPicture(int design) {
    switch (design) {
    case 0: return bark(64, 256, rgb(226, 224, 212), rgb(168, 164, 150), 0.25f, 0.22f, 601);
    case 1: return bark(64, 256, rgb(118, 104, 84), rgb(52, 44, 36), 0.9f, 0.0f, 602);
    case 2: return bark(64, 256, rgb(150, 96, 64), rgb(70, 44, 32), 0.7f, 0.0f, 603);
    default: return bark(64, 256, rgb(130, 120, 96), rgb(62, 56, 44), 0.95f, 0.0f, 604);
    }
}

Raster leafPicture(int design) {
    switch (design) {
    case 0: return aspenLeaves(128);
    case 1: return oakLeaves(128);
    case 2: return pineNeedles(128);
    default: return willowStrand(128);
    }
}

Raster treeBillboard(int design, std::int32_t seed, int size, core::vector3df toSun) {
    // The generator is reference counted and starts with one reference held here, so each way out
    // has to drop it, including the throw below.
    auto* generator = new CTreeGenerator();
    const char* xml = treeDesignXml(design);
    if (!generator->loadDesign(xml, std::strlen(xml))) {
        generator->drop();
        throw std::runtime_error(std::string("tree design ") + kNames[design] + " does not read");
    }
    STreeMesh* tree = generator->buildTreeMesh(6, seed, true, 0);
    const Raster barkTexture = barkPicture(design), leafTexture = leafPicture(design);

    // The tree node's billboard quad: as wide as the box's diagonal in the
    // ground plane (scaled by |(1, 0, 1)| / 1.4), as tall as the box, its
    // bottom edge at the tree's base. Seen from +z, so x runs left to right.
    const core::aabbox3df box = tree->buffer->getBoundingBox();
    const core::vector3df e = box.getExtent();
    // The factor comes to about 1.01: a box of 3 by 4 on the ground gives a diagonal of 5 and a
    // width of 5.05. It has to agree with the quad in the game, or the tree would look stretched
    // there.
    const float width = core::vector3df(e.X, 0, e.Z).getLength() * std::sqrt(2.0f) / 1.4f;
    const int n = size * 2;  // painted twice as fine, then averaged
    Canvas canvas(n, n);
    // Maps x from -width / 2..width / 2 to 0..n and turns y over, so that the height e.Y lands on
    // row 0 and the base, Y = 0, on row n. Z is passed on as depth, since the viewer is on the +z
    // side.
    auto project = [&](const core::vector3df& p, float u, float v) {
        return Corner{(p.X + width / 2) / width * n, (e.Y - p.Y) / e.Y * n, p.Z, u, v};
    };
    const core::vector3df sun = paintedSun(toSun);

    const scene::SMeshBuffer& b = *tree->buffer;
    for (u32 i = 0; i + 2 < b.Indices.size(); i += 3) {
        const video::S3DVertex& v0 = b.Vertices[b.Indices[i]];
        const video::S3DVertex& v1 = b.Vertices[b.Indices[i + 1]];
        const video::S3DVertex& v2 = b.Vertices[b.Indices[i + 2]];
        // The three vertex normals are merged into one, so a triangle has even light: 0.5 when
        // turned away from the sun, up to 1 when facing it.
        core::vector3df normal = v0.Normal + v1.Normal + v2.Normal;
        normal.normalize();
        const float light = 0.5f + 0.5f * std::max(0.0f, normal.dotProduct(sun));
        fillTriangle(canvas, project(v0.Pos, v0.TCoords.X, v0.TCoords.Y), project(v1.Pos, v1.TCoords.X, v1.TCoords.Y),
                     project(v2.Pos, v2.TCoords.X, v2.TCoords.Y), [&](float u, float v, Colour& out) {
                         out = tone(barkTexture.sampleWrapped(u * barkTexture.width(), v * barkTexture.height()), light);
                         // Set to opaque, because alpha counts as coverage in the averaging below.
                         out.a = 1;
                         return true;
                     });
    }
    const core::vector3df view(0, 0, -1);
    for (const STreeLeaf& leaf : tree->leaves) {
        // A leaf without an axis lies in the picture plane and faces the viewer. One with an axis
        // keeps that direction and is turned around it towards the viewer; the cross product
        // shrinks as the axis nears the line of sight, which narrows the leaf.
        core::vector3df h(1, 0, 0), v(0, 1, 0);
        if (leaf.hasAxis) {
            h = leaf.axis.crossProduct(view);
            v = leaf.axis;
        }
        const float r = leaf.roll * core::DEGTORAD;
        // Rolls the two directions within the leaf's plane. They are halved because the corners
        // are measured from the leaf's centre.
        const core::vector3df H = (h * std::cos(r) + v * std::sin(r)) * (leaf.size.Width / 2);
        const core::vector3df V = (v * std::cos(r) - h * std::sin(r)) * (leaf.size.Height / 2);
        // The tint the leaf group gives a leaf under a distant sun.
        core::vector3df towards = leaf.position;
        towards.normalize();
        // The direction from the tree's origin to the leaf stands in for a normal: towards the sun
        // gives 0.75, at right angles 0.25, and a dot product of -0.5 or less gives 0.
        const float f = clamp01(towards.dotProduct(sun) * 0.5f + 0.25f);
        const Colour tint{leaf.colour.getRed() / 255.0f * f, leaf.colour.getGreen() / 255.0f * f,
                          leaf.colour.getBlue() / 255.0f * f, 1};
        // Corners go around the quad from u = 0, v = 0; the two triangles below share the edge
        // between q0 and q2.
        const Corner q0 = project(leaf.position - H + V, 0, 0), q1 = project(leaf.position + H + V, 1, 0);
        const Corner q2 = project(leaf.position + H - V, 1, 1), q3 = project(leaf.position - H - V, 0, 1);
        auto shade = [&](float u, float w, Colour& out) {
            // Clamped because u or w = 1 would index one past the last pixel.
            const Colour t = leafTexture.at(std::clamp(static_cast<int>(u * leafTexture.width()), 0, leafTexture.width() - 1),
                                            std::clamp(static_cast<int>(w * leafTexture.height()), 0, leafTexture.height() - 1));
            // A hard cut at half coverage, as the canvas does not blend; the later averaging
            // softens the edge.
            if (t.a < 0.5f) return false;
            out = Colour{t.r * tint.r, t.g * tint.g, t.b * tint.b, 1};
            return true;
        };
        fillTriangle(canvas, q0, q1, q2, shade);
        fillTriangle(canvas, q2, q3, q0, shade);
    }
    // The buffer reference b and the leaves belong to the tree, so it is released after the last
    // use of them.
    tree->drop();
    generator->drop();

    // Average 2 x 2 with weights by coverage; clear pixels take the tree's
    // mean colour so that filtering draws no dark fringe.
    Raster out(size, size);
    Colour mean{0, 0, 0, 0};
    float covered = 0;
    for (const Colour& c : canvas.colour)
        if (c.a > 0) {
            mean.r += c.r, mean.g += c.g, mean.b += c.b;
            covered += 1;
        }
    // The mean has alpha 0: it colours the empty pixels without making them visible. For an
    // entirely empty canvas it stays black, and the division is skipped.
    if (covered > 0) mean = Colour{mean.r / covered, mean.g / covered, mean.b / covered, 0};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Canvas alpha is 0 or 1, so unpainted samples add nothing to the colour. With three
            // of four painted, the colour is the mean of those three and alpha is 0.75.
            Colour sum{0, 0, 0, 0};
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const Colour& c = canvas.colour[static_cast<std::size_t>(y * 2 + dy) * n + x * 2 + dx];
                    sum.r += c.r * c.a, sum.g += c.g * c.a, sum.b += c.b * c.a, sum.a += c.a;
                }
            out.at(x, y) = sum.a > 0 ? Colour{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / 4} : mean;
        }
    return out;
}

// Each design gets one XML file, one bark and one leaf picture, then a billboard for each pair of
// sky and seed.
void writeTrees(OutputFolder& out) {
    for (int d = 0; d < kTreeDesignCount; ++d) {
        out.writeFile(std::string("trees/") + kNames[d] + ".xml", treeDesignXml(d));
        out.writePng(treeBarkPicture(d), barkPicture(d));
        out.writePng(treeLeafPicture(d), leafPicture(d));
        for (const char* sky : kSkies) {
            // The sun differs by sky and not by tree, so it is looked up once per sky. The same
            // treeSeed value must go into the file name and into the painter, so that the name
            // tells which tree is shown.
            const Vec3 s = skySun(sky);
            for (int k = 0; k < kTreeSeedCount; ++k)
                out.writePng(treeBillboardPicture(d, treeSeed(d, k), sky),
                             treeBillboard(d, treeSeed(d, k), 256, core::vector3df(s.x, s.y, s.z)));
        }
    }
}

} // namespace kelvane::assetgen
