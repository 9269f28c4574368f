/*
 * Paints the title, loading picture and icon from vector shapes, and packs encoded pictures into
 * an icon file. Each picture is built the same way: helpers add shapes to coverage masks, and the
 * masks are then painted onto the raster in order, later ones covering earlier ones. boatSide,
 * waveBand and waveCrest are shared by the three pictures, lettering by the two with text.
 * Coordinates are pixels with y growing downwards.
 */
#include "tools/assetgen/TitlePictures.h"

#include "tools/assetgen/Noise.h"
#include "tools/assetgen/Shapes.h"
#include "tools/assetgen/Typeface.h"

#include <cmath>

namespace kelvane::assetgen {

namespace {

const Colour kNavy = rgb(8, 30, 62);
const Colour kFoam = rgb(240, 250, 255);

// A speedboat seen from the side, bow to the right, `length` pixels long
// with its waterline at (x, y).
void boatSide(Mask& hull, Mask& cabin, Mask& stripe, float x, float y, float length) {
    // The outline is drawn in units where the boat is about 130 long, then scaled: a length of 150
    // gives 1.15 pixels per unit. Negative y lies above the waterline.
    const float s = length / 130.0f;
    auto P = [&](float px, float py) { return Point{x + px * s, y + py * s}; };
    std::vector<Point> body = {P(0, -14), P(96, -14), P(122, -19), P(131, -20), P(126, -12)};
    for (const Point& p : bezier(P(126, -12), P(118, 0), P(100, 6), P(76, 7), 10)) body.push_back(p);
    body.push_back(P(4, 7));
    body.push_back(P(0, 3));
    fillPolygon(hull, body);
    fillPolygon(cabin, {P(46, -14), P(62, -30), P(80, -31), P(92, -14)});
    fillPolygon(stripe, {P(2, -4), P(120, -9), P(118, -5), P(3, 0)});
}

// Wave ribbon: lens-shaped band from x0 to x1 under a rolling crest.
void waveBand(Mask& mask, float x0, float x1, float crestY, float amplitude, float thickness, float phase) {
    std::vector<Point> top, bottom;
    const int steps = 80;
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps;
        const float x = x0 + (x1 - x0) * t;
        // Subtracting lifts the crest where the sine is positive, as y grows downwards. The factor
        // 1.3 puts one and a third waves or so between x0 and x1.
        const float y = crestY - amplitude * std::sin(6.2831853f * (1.3f * t + phase));
        // The thickness is zero at the ends and full in the middle. This constant rounds to a
        // float just below pi, so the sine at t = 1 is not negative; pow would give NaN for a
        // negative base.
        const float thick = thickness * std::pow(std::sin(3.1415926f * t), 0.7f);
        top.push_back({x, y});
        bottom.push_back({x, y + thick});
    }
    // The top edge runs left to right and the bottom edge back again, which closes the outline
    // without crossing itself.
    std::vector<Point> poly = top;
    for (auto it = bottom.rbegin(); it != bottom.rend(); ++it) poly.push_back(*it);
    fillPolygon(mask, poly);
}

// Uses the same curve as waveBand, so equal x0, x1, crestY, amplitude and phase put the line
// exactly on that ribbon's upper edge. The from and to fractions cut it short of the tapered ends.
std::vector<Point> waveCrest(float x0, float x1, float crestY, float amplitude, float phase, float from, float to) {
    std::vector<Point> line;
    for (int i = 0; i <= 60; ++i) {
        const float t = from + (to - from) * i / 60.0f;
        line.push_back({x0 + (x1 - x0) * t, crestY - amplitude * std::sin(6.2831853f * (1.3f * t + phase))});
    }
    return line;
}

// Lettering with a light-to-deep gradient, a navy rim and a soft shadow.
void lettering(Raster& out, const Mask& text, float rim, float top, float bottom) {
    // The shadow starts from the widened letters, so that it shows beyond the rim as well. A rim
    // of 4 moves it 4 pixels right and 5 down, 5.6 being truncated.
    Mask shadow = text.dilated(rim).blurred(rim * 1.6f).shifted(static_cast<int>(rim), static_cast<int>(rim * 1.4f));
    paint(out, shadow, Colour{0, 0, 0, 0.55f});
    paint(out, text.dilated(rim), kNavy);
    paintWith(out, text, [&](int, int y) {
        // Runs from 0 at top to 1 at bottom. The two gradients do not meet at 0.45: the colour
        // jumps there from pale to stronger blue, which draws a hard horizon through the letters.
        const float t = clamp01((y - top) / (bottom - top));
        Colour c = t < 0.45f ? mix(rgb(255, 255, 255), rgb(176, 230, 255), t / 0.45f)
                             : mix(rgb(92, 190, 250), rgb(18, 98, 196), (t - 0.45f) / 0.55f);
        return c;
    });
    // A thin shine just under the top of the letters.
    Mask inner = text;
    // Taking away a copy moved down leaves a strip along the upper edges. The shift is at least
    // one pixel, since with a shift of zero nothing would remain.
    inner.subtract(text.shifted(0, static_cast<int>(std::max(1.0f, rim * 0.6f))));
    paint(out, inner, Colour{1, 1, 1, 0.8f});
}

} // namespace

Raster makeLogo() {
    const int W = 640, H = 256;
    Raster out(W, H);
    const std::u32string title = U"KELVANE";
    const int tracking = 2;
    // The largest size at which the title fits with a margin for its rim.
    int size = 132;
    while (size > 40 && Typeface(dejaVuFont("DejaVuSans-BoldOblique.ttf"), size).textWidth(title, tracking) > W - 70) size -= 4;
    // The search goes down in steps of 4 and ends at 40 at the latest, even if the title is still
    // wider than 570 pixels.
    Typeface face(dejaVuFont("DejaVuSans-BoldOblique.ttf"), size);
    const int width = face.textWidth(title, tracking);
    const int baseline = 150;
    Mask text(W, H);
    face.drawText(text, title, (W - width) / 2, baseline, tracking);

    // Water under the lettering: two ribbons and a foam crest.
    Mask deep(W, H), light(W, H), foam(W, H);
    waveBand(deep, 14, W - 14, 196, 9, 34, 0.05f);
    waveBand(light, 40, W - 40, 186, 8, 16, 0.12f);
    // Repeats the numbers of the light ribbon so that the foam sits on its crest; change both
    // together.
    strokePolyline(foam, waveCrest(40, W - 40, 186, 8, 0.12f, 0.08f, 0.92f), 3.0f);
    paint(out, deep.dilated(2.0f), kNavy);
    paintWith(out, deep, [&](int, int y) { return mix(rgb(30, 120, 200), rgb(10, 50, 120), clamp01((y - 180) / 40.0f)); });
    paintWith(out, light, [&](int x, int) { return mix(rgb(80, 200, 240), rgb(40, 150, 230), x / static_cast<float>(W)); });
    paint(out, foam, kFoam);

    // Painted after the water, so that rim and shadow fall over it.
    lettering(out, text, 4.0f, baseline - 100.0f, static_cast<float>(baseline));

    // The boat rides the crest at the left, throwing spray behind it.
    Mask hull(W, H), cabin(W, H), stripe(W, H), spray(W, H);
    boatSide(hull, cabin, stripe, 64, 184, 150);
    // Drops trail left from x = 62 towards 16 as t goes from 0 to 1, while their height spread
    // shrinks to nothing and their radius falls from 3.6 to 1.2.
    for (int i = 0; i < 30; ++i) {
        const float t = latticeValue(i, 1, 0, 7), u = latticeValue(i, 2, 0, 7);
        fillEllipse(spray, 62 - 46 * t, 180 - 18 * u * (1 - t), 1.2f + 2.4f * (1 - t), 1.2f + 2.4f * (1 - t));
    }
    paint(out, spray, Colour{1, 1, 1, 0.85f});
    paint(out, hull.dilated(2.0f), kNavy);
    paintWith(out, hull, [&](int, int y) { return mix(rgb(255, 255, 255), rgb(200, 214, 230), clamp01((y - 170) / 20.0f)); });
    paint(out, stripe, rgb(226, 40, 48));
    paint(out, cabin.dilated(1.5f), kNavy);
    paintWith(out, cabin, [&](int, int y) { return mix(rgb(190, 235, 255), rgb(60, 140, 205), clamp01((y - 150) / 22.0f)); });
    return out;
}

// Layout measures are multiplied by scale, so 1 gives 256 x 64 and 2 gives the same arrangement at
// 512 x 128.
Raster makeLoadingPicture(int scale) {
    const int W = 256 * scale, H = 64 * scale;
    Raster out(W, H);
    Typeface face(dejaVuFont("DejaVuSans-Bold.ttf"), 30 * scale);
    const std::u32string label = U"Loading \u2026";
    const int width = face.textWidth(label, scale);
    const int baseline = 38 * scale;
    Mask text(W, H);
    // Moved right of centre to leave room for the boat, which takes up about x = 14 to 54 at scale
    // 1.
    face.drawText(text, label, (W - width) / 2 + 20 * scale, baseline, scale);
    lettering(out, text, 1.5f * scale, baseline - 22.0f * scale, static_cast<float>(baseline));
    Mask wave(W, H), foam(W, H);
    waveBand(wave, 24.0f * scale, W - 24.0f * scale, 50.0f * scale, 2.5f * scale, 6.0f * scale, 0.0f);
    strokePolyline(foam, waveCrest(24.0f * scale, W - 24.0f * scale, 50.0f * scale, 2.5f * scale, 0.0f, 0.1f, 0.9f), 1.0f * scale);
    paint(out, wave, rgb(40, 140, 220));
    paint(out, foam, kFoam);
    Mask hull(W, H), cabin(W, H), stripe(W, H);
    boatSide(hull, cabin, stripe, 14.0f * scale, 49.5f * scale, 40.0f * scale);
    paint(out, hull.dilated(1.0f), kNavy);
    paint(out, hull, rgb(250, 252, 255));
    paint(out, stripe, rgb(226, 40, 48));
    paint(out, cabin, rgb(70, 150, 210));
    return out;
}

Raster makeIcon(int size) {
    // The icon is laid out on a 64-unit square; s converts to pixels.
    const float s = size / 64.0f;
    Raster out(size, size);
    Mask disc(size, size);
    fillRoundedRect(disc, 1 * s, 1 * s, 63 * s, 63 * s, 14 * s);
    paintWith(out, disc, [&](int, int y) { return mix(rgb(80, 190, 250), rgb(12, 60, 140), y / static_cast<float>(size)); });
    Mask water(size, size), foam(size, size);
    // The ribbon reaches past both sides so that its thin ends fall outside the picture;
    // multiplying by the disc then clips it to the rounded shape.
    waveBand(water, -4 * s, 68 * s, 44 * s, 3 * s, 30 * s, 0.0f);
    water.multiply(disc);
    paint(out, water, rgb(10, 48, 110));
    // The line keeps at least one pixel: at size 16 it would be 0.625 wide.
    strokePolyline(foam, waveCrest(-4 * s, 68 * s, 44 * s, 3 * s, 0.0f, 0.05f, 0.95f), std::max(1.0f, 2.5f * s));
    foam.multiply(disc);
    paint(out, foam, kFoam);
    Mask hull(size, size), cabin(size, size), stripe(size, size);
    boatSide(hull, cabin, stripe, 5 * s, 45 * s, 54 * s);
    // Below 32 pixels the outlines and the stripe are left out, and hull and cabin remain as plain
    // shapes.
    if (size >= 32) paint(out, hull.dilated(1.0f), kNavy);
    paint(out, hull, rgb(255, 255, 255));
    if (size >= 32) paint(out, stripe, rgb(226, 40, 48));
    if (size >= 32) paint(out, cabin.dilated(1.0f), kNavy);
    paint(out, cabin, rgb(170, 225, 255));
    return out;
}

// Both arrays must hold count entries in matching order.
std::string icoFile(const std::string* pngs, const int* sizes, int count) {
    std::string out;
    auto u16 = [&](unsigned v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    auto u32 = [&](unsigned long v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    u16(0);
    u16(1); // icon
    u16(static_cast<unsigned>(count));
    // Picture data begins after the 6-byte header and 16 bytes per entry: with two pictures the
    // first is at 38 and the second at 38 plus the first one's length.
    unsigned long offset = 6 + 16ul * count;
    for (int i = 0; i < count; ++i) {
        // Width and height have one byte each, and the format writes 256 as 0.
        out.push_back(static_cast<char>(sizes[i] >= 256 ? 0 : sizes[i]));
        out.push_back(static_cast<char>(sizes[i] >= 256 ? 0 : sizes[i]));
        out.push_back(0); // no palette
        out.push_back(0);
        u16(1);  // planes
        u16(32); // bits per pixel
        u32(pngs[i].size());
        u32(offset);
        offset += pngs[i].size();
    }
    // Must follow the order of the entries, or the offsets written above point at the wrong
    // picture.
    for (int i = 0; i < count; ++i) out += pngs[i];
    return out;
}

} // namespace kelvane::assetgen
