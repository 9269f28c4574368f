/*
 * Paints a sky box face by turning each texel into a view direction and asking for the sky's
 * colour there. paintSkyFace loops over the texels, skyDirection maps them through the face table,
 * and skyColour layers gradient, sun glow and clouds. The colour depends on the design and the
 * direction alone, so neighbouring faces agree along their common edge.
 */
#include "tools/assetgen/SkyPainter.h"

#include "tools/assetgen/CourseTerrain.h"
#include "tools/assetgen/Noise.h"

#include <cmath>

namespace kelvane::assetgen {

namespace {
struct Corner {
    Vec3 position;
    float u, v;
};

// Corners of each face as the sky box lays them out: position and texture
// coordinate (the texel offset taken as 0).
const Corner kFaces[6][4] = {
    {{{-1, -1, -1}, 1, 1}, {{1, -1, -1}, 0, 1}, {{1, 1, -1}, 0, 0}, {{-1, 1, -1}, 1, 0}},  // front
    {{{1, -1, -1}, 1, 1}, {{1, -1, 1}, 0, 1}, {{1, 1, 1}, 0, 0}, {{1, 1, -1}, 1, 0}},      // left
    {{{1, -1, 1}, 1, 1}, {{-1, -1, 1}, 0, 1}, {{-1, 1, 1}, 0, 0}, {{1, 1, 1}, 1, 0}},      // back
    {{{-1, -1, 1}, 1, 1}, {{-1, -1, -1}, 0, 1}, {{-1, 1, -1}, 0, 0}, {{-1, 1, 1}, 1, 0}},  // right
    {{{1, 1, -1}, 1, 1}, {{1, 1, 1}, 0, 1}, {{-1, 1, 1}, 0, 0}, {{-1, 1, -1}, 1, 0}},      // top
    {{{1, -1, 1}, 0, 0}, {{1, -1, -1}, 1, 0}, {{-1, -1, -1}, 1, 1}, {{-1, -1, 1}, 0, 1}},  // bottom
};
} // namespace

// The names, the rows of kFaces and the SkyFace values share one order and must be changed
// together.
const char* skyFaceName(SkyFace face) {
    static const char* const names[] = {"front", "left", "back", "right", "top", "bottom"};
    return names[static_cast<int>(face)];
}

// Blends the four corners bilinearly: a corner with u = 1 weighs u, one with u = 0 weighs 1 - u,
// and likewise for v. The middle of the front face weighs each by 0.25 and gives (0, 0, -1).
Vec3 skyDirection(SkyFace face, float u, float v) {
    Vec3 p{0, 0, 0};
    for (const Corner& c : kFaces[static_cast<int>(face)]) {
        const float wu = c.u > 0.5f ? u : 1.0f - u;
        const float wv = c.v > 0.5f ? v : 1.0f - v;
        p = p + c.position * (wu * wv);
    }
    return normalised(p);
}

// Expects a unit vector, since d.y serves as the sine of the elevation and the dot product as the
// cosine of the angle to the sun. A sky name other than "dusk" or "overcast" gets the clear
// palette. `cover` is the noise level where clouds begin, so a lower value means more cloud.
Colour skyColour(const CourseDesign& design, Vec3 d) {
    const Vec3 sun = sunDirection(design);
    Colour zenith, horizon, haze, sunColour, cloudLit, cloudShade;
    float cover = 0.45f;
    if (design.sky == "dusk") {
        zenith = rgb(38, 58, 120);
        horizon = rgb(250, 160, 96);
        haze = rgb(120, 96, 110);
        sunColour = rgb(255, 200, 120);
        cloudLit = rgb(255, 170, 130);
        cloudShade = rgb(90, 70, 100);
        cover = 0.5f;
    } else if (design.sky == "overcast") {
        zenith = rgb(128, 140, 156);
        horizon = rgb(196, 202, 208);
        haze = rgb(150, 158, 166);
        sunColour = rgb(236, 236, 230);
        cloudLit = rgb(226, 228, 232);
        cloudShade = rgb(120, 128, 140);
        cover = 0.25f;
    } else {
        zenith = rgb(40, 110, 210);
        horizon = rgb(178, 214, 244);
        haze = rgb(150, 178, 200);
        sunColour = rgb(255, 250, 228);
        cloudLit = rgb(255, 255, 255);
        cloudShade = rgb(168, 182, 204);
        cover = 0.52f;
    }
    const float elevation = d.y;
    Colour c;
    if (elevation >= 0) {
        // The exponent below 1 leaves the horizon colour quickly: an elevation of 0.25 already
        // gives a weight of about 0.47 for the zenith.
        c = mix(horizon, zenith, std::pow(elevation, 0.55f));
    } else {
        // The edges run downwards, so the haze grows as the view drops, up to an elevation of
        // -0.25.
        c = mix(horizon, haze, smoothstep(0.0f, -0.25f, elevation));
    }
    const float toSun = std::max(0.0f, dot(d, sun));
    // A tight glow (power 12) on top of a wide one (power 3). Straight at the sun the weight is
    // 0.85 at dusk and 0.67 otherwise.
    c = mix(c, sunColour, 0.55f * std::pow(toSun, 12.0f) + 0.3f * std::pow(toSun, 3.0f) * (design.sky == "dusk" ? 1.0f : 0.4f));
    if (elevation > 0.0f) {
        // Clouds on a plane high above: their texture shrinks towards the
        // horizon, which gives the sky its depth.
        const float t = 1.0f / (elevation + 0.08f);
        // The 0.08 in `t` keeps it at 12.5 or less, so the cloud coordinates stay finite at the
        // horizon.
        const float cx = d.x * t * 1.4f, cz = d.z * t * 1.4f;
        float density = fractal3(cx, cz, 0.0f, design.seed + 41, 6, 0.55f);
        density = smoothstep(cover, cover + 0.28f, density);
        // Fades the clouds in above the horizon, where the stretched pattern would otherwise end
        // in a hard line.
        density *= smoothstep(0.0f, 0.12f, elevation);
        const float shade = fractal3(cx + 0.2f, cz + 0.2f, 1.0f, design.seed + 43, 4, 0.5f);
        Colour cloud = mix(cloudLit, cloudShade, smoothstep(0.35f, 0.75f, shade) * 0.8f);
        cloud = mix(cloud, sunColour, 0.35f * std::pow(toSun, 4.0f));
        c = mix(c, cloud, density * 0.92f);
    }
    if (design.sky == "overcast" && elevation > 0.0f) {
        // A second grey layer, sampled on the direction itself instead of the cloud plane, so it
        // does not shrink towards the horizon.
        const float layer = fractal3(d.x * 3, d.z * 3, d.y * 3, design.seed + 45, 5, 0.55f);
        c = mix(c, mix(rgb(170, 176, 186), rgb(110, 118, 130), layer), 0.55f * smoothstep(0.02f, 0.3f, elevation));
    }
    c.a = 1.0f;
    return c;
}

Raster paintSkyFace(const CourseDesign& design, SkyFace face, int size) {
    Raster out(size, size);
    // Samples at texel centres: a size of 4 gives u = 0.125, 0.375, 0.625 and 0.875.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            out.at(x, y) = skyColour(design, skyDirection(face, (x + 0.5f) / size, (y + 0.5f) / size));
    return out;
}

} // namespace kelvane::assetgen
