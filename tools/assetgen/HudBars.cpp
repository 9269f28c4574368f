#include "tools/assetgen/HudBars.h"

#include <algorithm>
#include <cmath>

namespace kelvane::assetgen {

namespace {

const Colour kRim = rgb(10, 16, 30, 0.92f);

// A capsule along one axis: `across` is the pixel's offset from the tube's
// axis (negative towards the light), `beyond` how far past the straight
// part it lies (0 inside it). Returns the tube's colour there.
Colour tubeAt(const SideBarColour& c, float across, float beyond, float outer, float inner) {
    const float d = std::sqrt(across * across + beyond * beyond);
    const float rimCover = clamp01(outer + 0.5f - d);
    const float fillCover = clamp01(inner + 0.5f - d);
    if (rimCover <= 0) return Colour{0, 0, 0, 0};
    // Round tube shading: light from the upper left, a bright glint and a
    // darker far edge.
    const float t = clamp01((across / inner + 1.0f) * 0.5f);
    Colour fill = mix(c.light, c.deep, smoothstep(0.15f, 0.95f, t));
    const float glint = std::exp(-std::pow((t - 0.28f) / 0.09f, 2.0f));
    fill = mix(fill, rgb(255, 255, 255), 0.55f * glint * clamp01(1.0f - beyond / inner));
    const float edge = smoothstep(inner - 2.0f, inner, d);
    fill = mix(fill, mix(c.deep, rgb(0, 0, 0), 0.3f), 0.6f * edge);
    Colour out = mix(kRim, fill, fillCover);
    out.a = std::max(kRim.a * rimCover, fillCover);
    return out;
}

// A whole upright capsule of `length` rows; the pieces are cut from it so
// that caps and middle join without a step.
Raster uprightTube(const SideBarColour& c, int width, int length, float outer, float inner) {
    Raster out(width, length);
    const float cx = width / 2.0f, top = outer, bottom = length - outer;
    for (int y = 0; y < length; ++y)
        for (int x = 0; x < width; ++x) {
            const float py = y + 0.5f;
            const float beyond = py < top ? top - py : (py > bottom ? py - bottom : 0.0f);
            out.at(x, y) = tubeAt(c, x + 0.5f - cx, beyond, outer, inner);
        }
    return out;
}

Raster lyingTube(const SideBarColour& c, int length, int height, float axisY, float outer, float inner) {
    Raster out(length, height);
    const float left = outer + 1.0f, right = length - outer - 1.0f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < length; ++x) {
            const float px = x + 0.5f;
            const float beyond = px < left ? left - px : (px > right ? px - right : 0.0f);
            out.at(x, y) = tubeAt(c, y + 0.5f - axisY, beyond, outer, inner);
        }
    return out;
}

Raster crop(const Raster& r, int x0, int y0, int w, int h) {
    Raster out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.at(x, y) = r.at(x0 + x, y0 + y);
    return out;
}

} // namespace

std::vector<SideBarColour> sideBarColours() {
    return {{"purple", rgb(214, 150, 255), rgb(96, 24, 150)}, {"yellow", rgb(255, 244, 150), rgb(214, 150, 0)}};
}

std::vector<SideBarColour> targetBarColours() {
    return {{"green", rgb(150, 240, 130), rgb(16, 120, 40)}, {"blue", rgb(150, 210, 255), rgb(16, 70, 180)}};
}

NamedPictures sideBarPictures(const SideBarColour& colour) {
    // Caps of 16 each: the shortest bar the HUD draws (32 pixels) is then
    // exactly the two caps, with no overlap.
    const int capTop = 16, middle = 16, capBottom = 16;
    const Raster tube = uprightTube(colour, kSideBarWidth, capTop + middle + capBottom, 15.0f, 11.5f);
    return {{"top", crop(tube, 0, 0, kSideBarWidth, capTop)},
            {"middle", crop(tube, 0, capTop, kSideBarWidth, middle)},
            {"bottom", crop(tube, 0, capTop + middle, kSideBarWidth, capBottom)}};
}

NamedPictures targetBarPictures(const SideBarColour& colour) {
    const int cap = 24, middle = 16;
    const float axis = (kTargetBarTubeTop + kTargetBarHeight) / 2.0f;
    const float outer = (kTargetBarHeight - kTargetBarTubeTop) / 2.0f - 0.5f;
    const Raster tube = lyingTube(colour, cap * 2 + middle, kTargetBarHeight, axis, outer, outer - 3.5f);
    return {{"left", crop(tube, 0, 0, cap, kTargetBarHeight)},
            {"middle", crop(tube, cap, 0, middle, kTargetBarHeight)},
            {"right", crop(tube, cap + middle, 0, cap, kTargetBarHeight)}};
}

} // namespace kelvane::assetgen
