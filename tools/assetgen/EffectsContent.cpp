/*
 * Paints the water, particle, grass, ramp and HUD pictures from noise and filled shapes, builds
 * the ramp's mesh, and copies the shader sources. Each painter returns a finished Raster or
 * MeshData and shares no changing state with the others, so the order of the calls doesn't matter.
 * writeEffects runs them all and fixes their sizes, frame counts and file names; writeShaders
 * works apart from it, reading from the assets folder. Seeds are constants, so repeated runs paint
 * the same pictures.
 */
#include "tools/assetgen/EffectsContent.h"

#include "tools/assetgen/Noise.h"
#include "tools/assetgen/Shapes.h"
#include "tools/assetgen/ThreeDsText.h"
#include "tools/assetgen/Typeface.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace kelvane::assetgen {

namespace {
constexpr float kTwoPi = 6.2831853f;

// Tiling ripple height: sums of noise whose lattice wraps at `period`.
float ripple(float x, float y, int size, unsigned seed, float phase) {
    // The picture spans exactly one period of the lattice, which makes its opposite edges meet.
    // The second layer runs at twice the scale and so needs twice the period. At a size of 256, x
    // = 256 lands on lattice position 8 in the first layer and 16 in the second, where each wraps
    // to 0.
    const int period = 8;
    const float s = static_cast<float>(period) / size;
    // The phase shifts the two layers in different directions, so the pattern changes shape
    // instead of just sliding.
    const float a = fractal2(x * s + phase * 0.37f, y * s + phase * 0.11f, seed, 4, 0.5f, period);
    const float b = fractal2(x * s * 2 - phase * 0.23f, y * s * 2 + phase * 0.29f, seed + 7, 3, 0.5f, period * 2);
    // The weights add up to 1, which keeps the sum in the range of the noise itself.
    return 0.6f * a + 0.4f * b;
}
} // namespace

Raster waterSurface(int size) {
    Raster out(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float h = ripple(static_cast<float>(x), static_cast<float>(y), size, 61, 0.0f);
            // Thin bright lines along the ripples' middle height, as light
            // glancing off wavelets draws them.
            const float crest = std::pow(1.0f - std::fabs(2.0f * h - 1.0f), 10.0f);
            Colour c = mix(rgb(12, 40, 62), rgb(26, 72, 98), h);
            c = mix(c, rgb(120, 168, 190), 0.4f * crest);
            c.a = 0.6f + 0.2f * crest;
            out.at(x, y) = c;
        }
    return out;
}

// Animation frames lie side by side in one row, each 128 square, so 16 frames make a strip of 2048
// by 128. The phase goes once round the circle over the strip, and because it enters only through
// sine and cosine, the last frame leads back into the first without a jump.
Raster waterNormalStrip(int frames) {
    const int size = 128;
    Raster out(size * frames, size);
    for (int f = 0; f < frames; ++f) {
        const float phase = kTwoPi * f / frames;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Neighbours beyond an edge wrap to the opposite one, as for -1, which reads
                // column 127. The slopes at the border then agree with those of the tile beside
                // it.
                auto h = [&](int px, int py) {
                    return ripple(static_cast<float>((px + size) % size), static_cast<float>((py + size) % size), size, 71,
                                  3.0f * std::sin(phase) + 2.0f * std::cos(phase));
                };
                // Difference across two pixels; the factor of 6 sets how steep the ripples look.
                const float dx = (h(x + 1, y) - h(x - 1, y)) * 6.0f;
                const float dy = (h(x, y + 1) - h(x, y - 1)) * 6.0f;
                const float len = std::sqrt(dx * dx + dy * dy + 1.0f);
                // Packs the unit normal (-dx, -dy, 1) / len from the range -1..1 into 0..1. Still
                // water, with both slopes zero, becomes 0.5, 0.5, 1.
                out.at(f * size + x, y) = Colour{0.5f - 0.5f * dx / len, 0.5f - 0.5f * dy / len, 0.5f + 0.5f / len, 1.0f};
            }
    }
    return out;
}

// The particles are drawn by adding their colour to the picture (their
// pictures' alpha is not read), so each carries its shape in its colour:
// black where it adds nothing. Alpha repeats the shape for other uses.

Raster smokePuff(int size) {
    // White water: a round lump of foam, laced with darker bubbles.
    Raster out(size, size);
    const float c = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (x + 0.5f - c) / c, dy = (y + 0.5f - c) / c;
            const float edge = fractal2(x * 4.0f / size, y * 4.0f / size, 83, 2);
            // Stretches or shrinks the distance by noise, so the outline is ragged rather than a
            // perfect circle.
            const float r = std::sqrt(dx * dx + dy * dy) * (0.85f + 0.3f * edge);
            // The edges are given from high to low, so the body is full near the centre and fades
            // out towards a distance of 1.
            const float body = smoothstep(1.0f, 0.25f, r);
            const float lace = smoothstep(0.42f, 0.62f, fractal2(x * 14.0f / size, y * 14.0f / size, 81, 3));
            // The share of 0.15 leaves faint foam inside the dark bubbles, so the puff keeps its
            // round shape.
            const float foam = clamp01(body * (0.15f + 0.85f * lace));
            out.at(x, y) = Colour{0.9f * foam, 0.96f * foam, 1.0f * foam, foam};
        }
    return out;
}

Raster fireball(int size) {
    Raster out(size, size);
    const float c = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (x + 0.5f - c) / c, dy = (y + 0.5f - c) / c;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float flicker = 0.8f + 0.4f * fractal2(x * 5.0f / size, y * 5.0f / size, 91, 3);
            // Hottest in the centre, where the factor of 1.4 pushes it past 1 before the clamp,
            // leaving a broad bright core instead of a single point.
            const float heat = clamp01((1.0f - r) * flicker * 1.4f);
            Colour col = mix(rgb(200, 40, 0), rgb(255, 170, 40), smoothstep(0.1f, 0.55f, heat));
            col = mix(col, rgb(255, 250, 210), smoothstep(0.6f, 0.95f, heat));
            // Shape and colour both follow heat, but at different speeds: the shape is already
            // full at 0.35, orange at 0.55, and the pale core only at 0.95. A heat of 0.7 is thus
            // solid orange with a first touch of white.
            const float a = smoothstep(0.0f, 0.35f, heat);
            // Multiplied by the shape because the drawing adds colour; without it the picture's
            // corners would add a red square.
            out.at(x, y) = Colour{col.r * a, col.g * a, col.b * a, a};
        }
    return out;
}

// A sheet of four by two tufts, 512 by 256 pixels. Each cell draws its blades with its own index
// in the noise, so the eight tufts differ but stay the same from run to run.
Raster grassTufts() {
    const int cell = 128, columns = 4, rows = 2;
    // The clear background is green rather than black, so that filtering at a blade's edge blends
    // towards a grass colour.
    Raster out(cell * columns, cell * rows, Colour{0.3f, 0.45f, 0.2f, 0.0f});
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < columns; ++col) {
            const int index = row * columns + col;
            const float ox = static_cast<float>(col * cell), oy = static_cast<float>(row * cell);
            // Gives 22, 28 or 34 blades by the cell's index.
            const int blades = 22 + 6 * (index % 3);
            for (int b = 0; b < blades; ++b) {
                const float r0 = latticeValue(b, index, 0, 101), r1 = latticeValue(b, index, 1, 101), r2 = latticeValue(b, index, 2, 101);
                const float baseX = ox + cell * (0.2f + 0.6f * r0);
                // Between 45 and 95 percent of the cell, about 58 to 122 pixels, so no tip reaches
                // the row above.
                const float height = cell * (0.45f + 0.5f * r1);
                // r2 sets both lean and width: at 0 a blade leans 32 pixels left and has a half
                // width of 3 at the root, at 1 it leans 32 right with a half width of 6.
                const float lean = (r2 - 0.5f) * cell * 0.5f;
                const float width = 3.0f + 3.0f * r2;
                const Point base{baseX, oy + cell - 1.0f};
                const Point tip{baseX + lean, oy + cell - height};
                // At 55 percent of the height only 30 percent of the lean is used, so the blade
                // rises steeply and bends over near its tip.
                const Point mid{baseX + lean * 0.3f, oy + cell - height * 0.55f};
                std::vector<Point> blade = {{base.x - width, base.y}, {mid.x - width * 0.6f, mid.y}, tip, {mid.x + width * 0.6f, mid.y}, {base.x + width, base.y}};
                Mask m(out.width(), out.height());
                fillPolygon(m, blade);
                const Colour green = mix(rgb(70, 120, 40), rgb(150, 190, 70), latticeValue(b, index, 3, 101));
                paintWith(out, m, [&](int, int y) {
                    // Darker at the root, where the tufts stand in their own shade.
                    return mix(green, mix(green, rgb(30, 50, 20), 0.6f), clamp01((y - (oy + cell - height)) / height));
                });
            }
        }
    return out;
}

Raster rampSurface(int size) {
    Raster out(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Planks across the ramp, hazard stripes along both edges.
            const float grain = fractal2(x / 6.0f, y / 40.0f, 111, 3);
            // Integer division gives eight planks: at a size of 256 each is 32 rows, the first two
            // dark as the joint. The stripes below divide by size / 16, so the size has to be at
            // least 16.
            const int plank = y / (size / 8);
            Colour c = mix(rgb(150, 110, 70), rgb(190, 150, 100), grain * (0.8f + 0.2f * (plank % 2)));
            if (y % (size / 8) < 2) c = rgb(70, 50, 30);
            const bool edge = x < size / 10 || x >= size - size / 10;
            // Replaces wood and joints alike in the outer tenth on both sides. At 256 that is 25
            // columns with diagonal stripes 16 pixels wide.
            if (edge) c = ((x + y) / (size / 16)) % 2 == 0 ? rgb(240, 200, 20) : rgb(30, 30, 30);
            c.a = 1.0f;
            out.at(x, y) = c;
        }
    return out;
}

// A solid ramp 60 long and 40 wide, rising from 22 to 50 along x. Six strips follow the curve of
// the top, each with its two side walls, and three flat faces then close the ends and the bottom.
MeshData rampMesh() {
    MeshData mesh;
    const float x0 = -30, x1 = 30, halfWidth = 20, low = 22, high = 50;
    const int steps = 6;
    // The exponent above 1 makes the slope gentle at the entry and steeper towards the lip:
    // halfway along the height is about 33.4, where a straight ramp would have 36.
    auto top = [&](float t) { return low + (high - low) * std::pow(t, 1.3f); };
    // Surface: u across the ramp, v along it (the picture's planks run across).
    for (int i = 0; i < steps; ++i) {
        // Each strip ends at the t where the next begins, so neighbouring strips share their edge
        // heights and leave no gap.
        const float t0 = static_cast<float>(i) / steps, t1 = static_cast<float>(i + 1) / steps;
        const float xa = x0 + (x1 - x0) * t0, xb = x0 + (x1 - x0) * t1;
        auto V = [](Vec3 p, float u, float v) {
            Vertex vx;
            vx.position = p;
            vx.u = u;
            vx.v = v;
            return vx;
        };
        addPolygon(mesh, {V({xa, top(t0), -halfWidth}, 0, 1 - t0), V({xb, top(t1), -halfWidth}, 0, 1 - t1), V({xb, top(t1), halfWidth}, 1, 1 - t1),
                          V({xa, top(t0), halfWidth}, 1, 1 - t0)},
                   {0, 1, 0});
        for (float side : {-halfWidth, halfWidth}) {
            // u stays within 0 to 0.05, inside the hazard band that rampSurface paints over the
            // outer tenth, so the walls show stripes and no planks.
            addPolygon(mesh, {V({xa, 0, side}, 0.05f, 1 - t0), V({xb, 0, side}, 0.05f, 1 - t1), V({xb, top(t1), side}, 0.0f, 1 - t1), V({xa, top(t0), side}, 0.0f, 1 - t0)},
                       {0, 0, side});
        }
    }
    // Gives all corners the same texture position, within the hazard band, so the end faces and
    // the bottom take one flat colour.
    auto F = [](Vec3 p) {
        Vertex vx;
        vx.position = p;
        vx.u = 0.02f;
        vx.v = 0.5f;
        return vx;
    };
    addPolygon(mesh, {F({x1, 0, -halfWidth}), F({x1, 0, halfWidth}), F({x1, high, halfWidth}), F({x1, high, -halfWidth})}, {1, 0, 0});
    addPolygon(mesh, {F({x0, 0, -halfWidth}), F({x0, 0, halfWidth}), F({x0, low, halfWidth}), F({x0, low, -halfWidth})}, {-1, 0, 0});
    addPolygon(mesh, {F({x0, 0, -halfWidth}), F({x1, 0, -halfWidth}), F({x1, 0, halfWidth}), F({x0, 0, halfWidth})}, {0, -1, 0});
    return mesh;
}

namespace {

// The nitro tank: a bottle whose liquid window (mask) shows a slice of a
// strip twice as tall, empty above its middle and liquid below it.
constexpr int kTankWidth = 64, kTankHeight = 160;

// The hollow of the bottle, from 14 to 50 across and 34 to 150 down. It lies inside the body drawn
// by tankBack, which leaves a rim of glass around the liquid.
Mask bottleInterior() {
    Mask m(kTankWidth, kTankHeight);
    fillRoundedRect(m, 14, 34, kTankWidth - 14.0f, kTankHeight - 10.0f, 12);
    return m;
}

Raster tankBack() {
    Raster out(kTankWidth, kTankHeight);
    Mask body(kTankWidth, kTankHeight), neck(kTankWidth, kTankHeight);
    fillRoundedRect(body, 8, 28, kTankWidth - 8.0f, kTankHeight - 4.0f, 16);
    fillRoundedRect(neck, 22, 6, kTankWidth - 22.0f, 32, 4);
    // Both outlines go down before either fill. The neck overlaps the body between rows 28 and 32,
    // and an outline painted later would cut a dark line across the join.
    paint(out, body.dilated(2.0f), rgb(10, 16, 30, 0.9f));
    paint(out, neck.dilated(2.0f), rgb(10, 16, 30, 0.9f));
    paint(out, body, rgb(40, 50, 70, 0.75f));
    paint(out, neck, rgb(150, 156, 170));
    // A red valve cap on the neck.
    Mask cap(kTankWidth, kTankHeight);
    fillRoundedRect(cap, 20, 2, kTankWidth - 20.0f, 12, 3);
    paint(out, cap.dilated(1.5f), rgb(10, 16, 30));
    paint(out, cap, rgb(210, 40, 36));
    return out;
}

Raster tankFront() {
    Raster out(kTankWidth, kTankHeight);
    Mask glint(kTankWidth, kTankHeight);
    fillRoundedRect(glint, 17, 40, 23, kTankHeight - 22.0f, 3);
    paint(out, glint.blurred(2.0f), Colour{1, 1, 1, 0.55f});
    // Level marks on the glass.
    for (int i = 1; i < 5; ++i) {
        Mask tick(kTankWidth, kTankHeight);
        // Divides the hollow's height of 116 into fifths, which puts the marks at about 57, 80,
        // 104 and 127. They have to move along if bottleInterior changes.
        const float y = 34 + (kTankHeight - 44) * i / 5.0f;
        fillRoundedRect(tick, kTankWidth - 24.0f, y - 1, kTankWidth - 15.0f, y + 1, 1);
        paint(out, tick, Colour{1, 1, 1, 0.6f});
    }
    return out;
}

Raster tankMask() {
    const Mask inside = bottleInterior();
    Raster out(kTankWidth, kTankHeight, Colour{0, 0, 0, 1});
    for (int y = 0; y < kTankHeight; ++y)
        for (int x = 0; x < kTankWidth; ++x) {
            const float v = inside.at(x, y);
            // The shape is stored as grey in the colour with alpha kept at 1: white lets the
            // liquid show, black hides it.
            out.at(x, y) = Colour{v, v, v, 1.0f};
        }
    return out;
}

// Fills only the lower half of the strip. A slice one tank high taken from row 0 is empty, from
// row 80 half full, and from row 160 full.
Raster tankContents(Colour light, Colour deep) {
    Raster out(kTankWidth, 2 * kTankHeight);
    for (int y = kTankHeight; y < 2 * kTankHeight; ++y)
        for (int x = 0; x < kTankWidth; ++x) {
            const float depth = static_cast<float>(y - kTankHeight) / kTankHeight;
            Colour c = mix(light, deep, depth);
            const float bubbles = smoothstep(0.8f, 0.9f, fractal2(x / 5.0f, y / 5.0f, 121, 2));
            c = mix(c, rgb(255, 255, 255), 0.5f * bubbles);
            // A bright surface line where the liquid begins.
            if (y - kTankHeight < 3) c = mix(c, rgb(255, 255, 255), 0.7f);
            c.a = 0.95f;
            out.at(x, y) = c;
        }
    return out;
}

// One banner frame (376 x 140): frame 0 the plain banner, frames 1..14 a
// flash that sweeps across and fades.
Raster nitroBanner(int frame) {
    const int W = 376, H = 140;
    Raster out(W, H);
    Mask plate(W, H);
    fillPolygon(plate, {{30, 20}, {W - 6.0f, 20}, {W - 30.0f, H - 20.0f}, {6, H - 20.0f}});
    paint(out, plate.dilated(3.0f), rgb(10, 16, 30, 0.95f));
    paintWith(out, plate, [&](int, int y) { return mix(rgb(255, 120, 20), rgb(170, 20, 10), clamp01((y - 20) / 100.0f)); });
    Typeface face(dejaVuFont("DejaVuSans-BoldOblique.ttf"), 70);
    Mask text(W, H);
    // textWidth and drawText get the same spacing of 2; if they differed, the word would no longer
    // be centred.
    face.drawText(text, U"NITRO!", (W - face.textWidth(U"NITRO!", 2)) / 2, 97, 2);
    paint(out, text.dilated(3.0f), rgb(10, 16, 30));
    paintWith(out, text, [&](int, int y) { return mix(rgb(255, 255, 230), rgb(255, 210, 60), clamp01((y - 40) / 60.0f)); });
    if (frame > 0) {
        const float t = (frame - 1) / 13.0f;
        // Moves from -60 to 436, which puts the slanted flash wholly left of the plate in frame 1
        // and wholly right of it in frame 14. The sweep therefore enters and leaves without
        // popping.
        const float centre = -60 + (W + 120) * t;
        Mask flash(W, H);
        fillPolygon(flash, {{centre - 20, 0}, {centre + 30, 0}, {centre - 10, static_cast<float>(H)}, {centre - 60, static_cast<float>(H)}});
        // Clipped to the plate before the blur, so only the soft rim of the light can spill past
        // the edge.
        flash.multiply(plate);
        paint(out, flash.blurred(3.0f), Colour{1, 1, 0.9f, 0.75f * (1.0f - 0.5f * t)});
    }
    return out;
}

// Graph blips (64 x 64): 00 resting dot, 01 lit dot, 02..07 a ring that
// grows and fades around the lit dot.
Raster graphBlip(int index) {
    Raster out(64, 64);
    Mask dot(64, 64);
    fillEllipse(dot, 32, 32, 9, 9);
    const bool lit = index >= 1;
    paint(out, dot.dilated(2.0f), rgb(10, 16, 30, 0.9f));
    paintWith(out, dot, [&](int x, int y) {
        // Measured from (28, 28), up and left of the dot's centre at (32, 32), which sets the
        // bright spot off centre and makes the dot look like a ball.
        const float h = clamp01(((x - 28) * (x - 28) + (y - 28) * (y - 28)) / 120.0f);
        return lit ? mix(rgb(255, 255, 200), rgb(255, 180, 30), h) : mix(rgb(200, 220, 255), rgb(60, 110, 200), h);
    });
    if (index >= 2) {
        const float t = (index - 2) / 5.0f;
        Mask ring(64, 64);
        std::vector<Point> circle;
        // Grows from 12 to 29 over indices 2 to 7, always outside the dot's radius of 9 and within
        // the picture's half width of 32.
        const float r = 12 + 17 * t;
        // Goes up to and including 48, so the last point repeats the first and the ring closes.
        for (int i = 0; i <= 48; ++i) circle.push_back({32 + r * std::cos(kTwoPi * i / 48), 32 + r * std::sin(kTwoPi * i / 48)});
        strokePolyline(ring, circle, 3.0f);
        paint(out, ring, Colour{1.0f, 0.85f, 0.3f, 1.0f - 0.8f * t});
    }
    return out;
}

} // namespace

// Sizes and counts here have to agree with whatever reads the files. Both liquid pictures come
// from the same painter and so have the same layout, differing only in colour.
void writeEffects(OutputFolder& out) {
    out.writePng("materials/textures/water.png", waterSurface(256));
    out.writePng("materials/textures/perlin.png", waterNormalStrip(16));
    out.writePng("particles/smoke.png", smokePuff(64));
    out.writePng("particles/fireball.png", fireball(64));
    out.writePng("materials/grass.png", grassTufts());
    out.writePng("materials/rampflat.png", rampSurface(256));
    out.writeFile("models/ramp.3ds", threeDsFile(rampMesh(), "ramp"));
    out.writePng("hud/nitro-back.png", tankBack());
    out.writePng("hud/nitro-front.png", tankFront());
    out.writePng("hud/nitro-mask.png", tankMask());
    out.writePng("hud/nitro-contents.png", tankContents(rgb(120, 220, 255), rgb(20, 90, 200)));
    out.writePng("hud/nitro-contents-full.png", tankContents(rgb(255, 230, 120), rgb(255, 80, 20)));
    // File numbers start at 1 and frames at 0, so nitro1.png is the plain banner and nitro15.png
    // the end of the flash.
    for (int f = 1; f <= 15; ++f) out.writePng("hud/nitro" + std::to_string(f) + ".png", nitroBanner(f - 1));
    for (int i = 0; i < 8; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "hud/graphblip%02d.png", i);
        out.writePng(name, graphBlip(i));
    }
}

// Copies each .glsl file directly inside the shaders folder; subfolders aren't searched. Throws
// when none is found, rather than leaving the output without shaders.
void writeShaders(OutputFolder& out, const std::string& assetsDir) {
    std::vector<std::filesystem::path> sources;
    for (const auto& entry : std::filesystem::directory_iterator(assetsDir + "/shaders"))
        if (entry.path().extension() == ".glsl") sources.push_back(entry.path());
    // The order in which a directory is listed is unspecified; sorting makes the files go out in
    // the same order on each machine.
    std::sort(sources.begin(), sources.end());
    if (sources.empty()) throw std::runtime_error("no shaders in " + assetsDir + "/shaders");
    for (const auto& file : sources) {
        // Binary mode keeps the line ends as they are, so the copy matches its source byte for
        // byte.
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        out.writeFile("shaders/" + file.filename().string(), text);
    }
}

} // namespace kelvane::assetgen
