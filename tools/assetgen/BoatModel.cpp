/*
 * Builds the boat's mesh and paints the square texture that belongs to it. boatMesh() joins
 * neighbouring entries of a table of cross-sections into hull and deck, then adds the cockpit,
 * seats, windscreen and cowl. paintBoat() colours the regions those parts point into. The two
 * functions share BoatTextureLayout, but many offsets within its regions are written out in both,
 * so moving a patch means changing both. x runs across the boat, y up and z from the bow at -10 to
 * the stern at 10.
 */
#include "tools/assetgen/BoatModel.h"

#include "tools/assetgen/Shapes.h"
#include "tools/assetgen/Typeface.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace kelvane::assetgen {

namespace {

using L = BoatTextureLayout;

constexpr float kBow = -10.0f, kStern = 10.0f;
constexpr float kWaterline = 6.0f;

// Stations along the boat: z, half-beam, gunwale height, keel height.
struct Station {
    float z, halfBeam, gunwale, keel;
};
// Must stay in rising z without repeats, because the interpolation below divides by the distance
// between neighbours. The first and last z have to agree with kBow and kStern. The cockpit's ends
// at 0 and 7 need stations of their own, since its walls and the opening in the deck begin and end
// at stations.
const Station kStations[] = {
    {-10.0f, 0.05f, -2.9f, -4.6f}, {-8.0f, 1.7f, -3.1f, -6.2f}, {-6.0f, 2.6f, -3.3f, -6.9f},
    {-3.0f, 3.3f, -3.5f, -7.2f},   {0.0f, 3.5f, -3.6f, -7.2f},  {3.5f, 3.5f, -3.65f, -7.1f},
    {7.0f, 3.45f, -3.7f, -7.0f},   {8.5f, 3.4f, -3.7f, -6.95f}, {10.0f, 3.3f, -3.7f, -6.9f},
};
constexpr int kStationCount = sizeof(kStations) / sizeof(kStations[0]);

// Deck columns as fractions of the half-beam; the middle two bound the cockpit.
const float kColumns[] = {-1.0f, -0.68f, 0.0f, 0.68f, 1.0f};
constexpr float kCockpitFront = 0.0f, kCockpitBack = 7.0f, kCockpitFloor = -5.0f;
constexpr float kCrown = 0.25f;

// Maps bow to 0.01, midships to 0.5 and stern to 0.99, which leaves a small margin at both edges
// of the texture.
float uAlong(float z) { return 0.01f + 0.98f * (z - kBow) / (kStern - kBow); }

// Sets the position and texture coordinates; the vertex's other fields keep their defaults.
Vertex at(Vec3 p, float u, float v) {
    Vertex vx;
    vx.position = p;
    vx.u = u;
    vx.v = v;
    return vx;
}

// The corner order alone does not tell which way a face looks: the two ends of box() list their
// corners in the same turn but face opposite ways. The outward direction must therefore be right
// for each call.
void face(MeshData& mesh, std::vector<Vertex> corners, Vec3 outward) { addPolygon(mesh, std::move(corners), outward); }

// A box from lo to hi, all six sides mapped into one trim rectangle.
void box(MeshData& mesh, Vec3 lo, Vec3 hi, float u0, float v0, float u1, float v1) {
    const Vec3 c = (lo + hi) * 0.5f;
    // u and v run from 0 to 1 across a face and are scaled into the given rectangle, so each face
    // shows the same patch.
    auto V = [&](float x, float y, float z, float u, float v) { return at({x, y, z}, u0 + (u1 - u0) * u, v0 + (v1 - v0) * v); };
    // Top, two ends and two sides are built, but no underside. The seats stand on the cockpit
    // floor and the cowl starts slightly below the deck, so the open bottom stays hidden.
    face(mesh, {V(lo.x, hi.y, lo.z, 0, 0), V(hi.x, hi.y, lo.z, 1, 0), V(hi.x, hi.y, hi.z, 1, 1), V(lo.x, hi.y, hi.z, 0, 1)}, {0, 1, 0});
    face(mesh, {V(lo.x, lo.y, lo.z, 0, 0), V(hi.x, lo.y, lo.z, 1, 0), V(hi.x, hi.y, lo.z, 1, 1), V(lo.x, hi.y, lo.z, 0, 1)}, {0, 0, -1});
    face(mesh, {V(lo.x, lo.y, hi.z, 0, 0), V(hi.x, lo.y, hi.z, 1, 0), V(hi.x, hi.y, hi.z, 1, 1), V(lo.x, hi.y, hi.z, 0, 1)}, {0, 0, 1});
    face(mesh, {V(lo.x, lo.y, lo.z, 0, 0), V(lo.x, lo.y, hi.z, 1, 0), V(lo.x, hi.y, hi.z, 1, 1), V(lo.x, hi.y, lo.z, 0, 1)}, {-1, 0, 0});
    face(mesh, {V(hi.x, lo.y, lo.z, 0, 0), V(hi.x, lo.y, hi.z, 1, 0), V(hi.x, hi.y, hi.z, 1, 1), V(hi.x, hi.y, lo.z, 0, 1)}, {1, 0, 0});
    (void)c;
}

// Linear interpolation in the first segment that ends at or behind z. For z = -1.6, between -3 and
// 0, t is 1.4 / 3 = 0.467 and the result 3.3 + 0.467 * 0.2 = 3.39. Behind the stern the last
// station's value holds; ahead of the bow the first segment is simply extended.
float halfBeamAt(float z) {
    for (int i = 0; i + 1 < kStationCount; ++i)
        if (z <= kStations[i + 1].z) {
            const float t = (z - kStations[i].z) / (kStations[i + 1].z - kStations[i].z);
            return kStations[i].halfBeam + t * (kStations[i + 1].halfBeam - kStations[i].halfBeam);
        }
    return kStations[kStationCount - 1].halfBeam;
}

// The same search and interpolation as halfBeamAt(), applied to the gunwale height.
float gunwaleAt(float z) {
    for (int i = 0; i + 1 < kStationCount; ++i)
        if (z <= kStations[i + 1].z) {
            const float t = (z - kStations[i].z) / (kStations[i + 1].z - kStations[i].z);
            return kStations[i].gunwale + t * (kStations[i + 1].gunwale - kStations[i].gunwale);
        }
    return kStations[kStationCount - 1].gunwale;
}

// The deck's height at column fraction s (crowned towards the middle).
float deckY(const Station& st, float s) { return st.gunwale + kCrown * (1.0f - s * s); }

} // namespace

// All parts are placed in the drawing's coordinates and raised together by the final loop. A part
// added after that loop would sit 6 units too low.
MeshData boatMesh() {
    MeshData mesh;
    // Hull sides: gunwale, chine and keel at every station, both sides.
    for (int i = 0; i + 1 < kStationCount; ++i) {
        const Station& a = kStations[i];
        const Station& b = kStations[i + 1];
        for (float side : {-1.0f, 1.0f}) {
            // Corner k of a cross-section: 0 is the gunwale, 1 the chine, 2 the keel on the centre
            // line. The chine lies 38% of the way up from the keel, at 86% of the half-beam. At z
            // = 0 this gives x = 3.01 and y = -7.2 + 3.6 * 0.38 = -5.83.
            auto ring = [&](const Station& st, int k) -> Vec3 {
                const float chineY = st.keel + (st.gunwale - st.keel) * 0.38f;
                if (k == 0) return {side * st.halfBeam, st.gunwale, st.z};
                if (k == 1) return {side * st.halfBeam * 0.86f, chineY, st.z};
                return {0.0f, st.keel, st.z};
            };
            // v follows the relative depth, not the height itself: the gunwale is at 0.01 within
            // the band, the chine at 0.01 + 0.23 * 0.62 = 0.153 and the keel at 0.24, at all
            // stations. Painted stripes therefore follow the hull's lines. The side with positive
            // x uses the upper half of the hull region and the other side the lower half, as
            // paintBoat() fills them.
            auto vOf = [&](const Station& st, int k) {
                const float chineY = st.keel + (st.gunwale - st.keel) * 0.38f;
                const float y = k == 0 ? st.gunwale : (k == 1 ? chineY : st.keel);
                const float band = side > 0 ? L::kHullTop : (L::kHullTop + L::kHullBottom) / 2;
                return band + 0.01f + 0.23f * (st.gunwale - y) / (st.gunwale - st.keel);
            };
            for (int k = 0; k < 2; ++k) {
                const Vec3 p0 = ring(a, k), p1 = ring(b, k), p2 = ring(b, k + 1), p3 = ring(a, k + 1);
                // The outward direction points from a line inside the hull, at x = 0 and y = -5,
                // to the middle of the panel. This suits the upper panels as well as the lower
                // ones, which look downwards.
                const Vec3 mid = (p0 + p1 + p2 + p3) * 0.25f;
                face(mesh, {at(p0, uAlong(a.z), vOf(a, k)), at(p1, uAlong(b.z), vOf(b, k)), at(p2, uAlong(b.z), vOf(b, k + 1)), at(p3, uAlong(a.z), vOf(a, k + 1))},
                     {mid.x, mid.y - (-5.0f), 0.0f});
            }
        }
    }
    // Transom: the flat stern, mapped to the trim strip's transom patch.
    {
        const Station& s = kStations[kStationCount - 1];
        // Uses the same 0.38 here and 0.86 below as the hull's cross-sections, so that the stern's
        // outline meets the hull without a gap. Change them together.
        const float chineY = s.keel + (s.gunwale - s.keel) * 0.38f;
        auto T = [&](float x, float y) {
            return at({x, y, s.z}, 0.02f + 0.26f * (x / s.halfBeam + 1.0f) * 0.5f, L::kTrimTop + 0.01f + 0.12f * (s.gunwale - y) / (s.gunwale - s.keel));
        };
        face(mesh, {T(-s.halfBeam, s.gunwale), T(s.halfBeam, s.gunwale), T(s.halfBeam * 0.86f, chineY), T(-s.halfBeam * 0.86f, chineY)}, {0, 0, 1});
        face(mesh, {T(-s.halfBeam * 0.86f, chineY), T(s.halfBeam * 0.86f, chineY), T(0, s.keel)}, {0, 0, 1});
    }
    // Deck with the cockpit left open.
    for (int i = 0; i + 1 < kStationCount; ++i) {
        const Station& a = kStations[i];
        const Station& b = kStations[i + 1];
        for (int j = 0; j + 1 < 5; ++j) {
            // A segment is left open only if it lies wholly between the cockpit's ends, and there
            // only in the two middle columns. With the present stations these are the segments
            // from 0 to 3.5 and from 3.5 to 7.
            const bool cockpit = a.z >= kCockpitFront && b.z <= kCockpitBack && (j == 1 || j == 2);
            if (cockpit) continue;
            auto D = [&](const Station& st, float s) {
                return at({s * st.halfBeam, deckY(st, s), st.z}, uAlong(st.z), L::kDeckTop + 0.01f + 0.32f * (s + 1.0f) * 0.5f);
            };
            face(mesh, {D(a, kColumns[j]), D(a, kColumns[j + 1]), D(b, kColumns[j + 1]), D(b, kColumns[j])}, {0, 1, 0});
        }
    }
    // Cockpit: walls down from the deck's opening and a floor.
    {
        const float trimU0 = 0.30f, trimU1 = 0.55f;
        // The walls use v from 0.01 to 0.05 below the strip's top and the floor starts at 0.06, on
        // either side of the line at 0.05 where paintBoat() changes from the dark to the lighter
        // grey.
        const float v0 = L::kTrimTop + 0.01f, v1 = L::kTrimBottom - 0.01f;
        // Holds pointers into the constant station table, at present the three stations at 0, 3.5
        // and 7. The code below needs at least one, as it takes the front and back elements.
        std::vector<const Station*> inside;
        for (const Station& st : kStations)
            if (st.z >= kCockpitFront && st.z <= kCockpitBack) inside.push_back(&st);
        auto rim = [&](const Station& st, float s) { return Vec3{s * st.halfBeam, deckY(st, s), st.z}; };
        auto floorAt = [&](const Station& st, float s) { return Vec3{s * st.halfBeam, kCockpitFloor, st.z}; };
        const float cz = (kCockpitFront + kCockpitBack) / 2;
        for (std::size_t i = 0; i + 1 < inside.size(); ++i)
            for (float s : {-0.68f, 0.68f}) {
                const Vec3 a = rim(*inside[i], s), b = rim(*inside[i + 1], s), c = floorAt(*inside[i + 1], s), d = floorAt(*inside[i], s);
                face(mesh, {at(a, trimU0, v0), at(b, trimU1, v0), at(c, trimU1, v0 + 0.04f), at(d, trimU0, v0 + 0.04f)}, {-s, 0, 0});
            }
        for (const Station* st : {inside.front(), inside.back()}) {
            // The end walls look into the cockpit: the front one at z = 0 faces the stern, the
            // back one at z = 7 the bow.
            const float towards = st->z < cz ? 1.0f : -1.0f;
            std::vector<Vertex> wall;
            for (float s : {-0.68f, 0.0f, 0.68f}) wall.push_back(at(rim(*st, s), trimU0 + (s + 0.68f) * 0.18f, v0));
            // The deck's crown bends the wall's upper edge at the centre, so the wall is divided
            // into a triangle, a quad and another triangle. They meet along lines from the rim to
            // the middle of the floor, and their upper points are the deck's own, which closes the
            // seam.
            face(mesh, {wall[0], wall[1], at(floorAt(*st, 0.0f), trimU0 + 0.12f, v0 + 0.04f)}, {0, 0, towards});
            face(mesh, {wall[1], wall[2], at(floorAt(*st, 0.68f), trimU1, v0 + 0.04f), at(floorAt(*st, 0.0f), trimU0 + 0.12f, v0 + 0.04f)}, {0, 0, towards});
            face(mesh, {wall[0], at(floorAt(*st, 0.0f), trimU0 + 0.12f, v0 + 0.04f), at(floorAt(*st, -0.68f), trimU0, v0 + 0.04f)}, {0, 0, towards});
        }
        for (std::size_t i = 0; i + 1 < inside.size(); ++i) {
            const Station& a = *inside[i];
            const Station& b = *inside[i + 1];
            face(mesh, {at(floorAt(a, -0.68f), trimU0, v0 + 0.05f), at(floorAt(a, 0.68f), trimU1, v0 + 0.05f), at(floorAt(b, 0.68f), trimU1, v1),
                        at(floorAt(b, -0.68f), trimU0, v1)},
                   {0, 1, 0});
        }
        // Two seats with backrests, facing the bow.
        for (float x : {-1.25f, 1.25f}) {
            box(mesh, {x - 0.8f, kCockpitFloor, 3.2f}, {x + 0.8f, -4.25f, 4.8f}, 0.57f, v0, 0.70f, v1);
            box(mesh, {x - 0.8f, kCockpitFloor, 4.8f}, {x + 0.8f, -3.0f, 5.4f}, 0.57f, v0, 0.70f, v1);
        }
    }
    // Windscreen leaning back over the front of the cockpit, with side panes.
    {
        const float zBottom = -1.6f, zTop = 0.3f, yTop = -1.5f;
        // The widths are fractions of the hull's beam at the same z, so the screen follows changes
        // in the station table.
        const float hb = halfBeamAt(zBottom) * 0.8f, ht = halfBeamAt(zTop) * 0.72f;
        const float yb = gunwaleAt(zBottom) + kCrown * 0.4f;
        const float gu0 = 0.86f, gu1 = 0.98f, gv0 = L::kTrimTop + 0.01f, gv1 = L::kTrimBottom - 0.01f;
        const Vertex a = at({-hb, yb, zBottom}, gu0, gv1), b = at({hb, yb, zBottom}, gu1, gv1);
        const Vertex c = at({ht, yTop, zTop}, gu1, gv0), d = at({-ht, yTop, zTop}, gu0, gv0);
        face(mesh, {a, b, c, d}, {0, 0.6f, -1});
        for (float side : {-1.0f, 1.0f}) {
            const float hBack = halfBeamAt(2.0f) * 0.7f;
            // A triangle from the screen's edge back to the deck at z = 2. The rear corner's
            // height comes from station index 4, the one at z = 0: -3.6 + 0.25 * 0.51 = -3.47. A
            // station inserted ahead of it would shift this index.
            face(mesh, {at({side * hb, yb, zBottom}, gu0, gv1), at({side * ht, yTop, zTop}, gu0, gv0), at({side * hBack, deckY(kStations[4], 0.7f), 2.0f}, gu1, gv1)},
                 {side, 0.2f, 0});
        }
    }
    // Engine cowl on the stern deck.
    box(mesh, {-1.5f, -3.75f, 7.6f}, {1.5f, -2.55f, 9.7f}, 0.72f, L::kTrimTop + 0.01f, 0.84f, L::kTrimBottom - 0.01f);
    // Drawn with the waterline at y = -6; the model's origin is on it.
    for (Vertex& v : mesh.vertices) v.position.y += kWaterline;
    return mesh;
}

// Paints in layers, later ones covering earlier ones, so the order of the calls matters. Positions
// are mostly fractions of the size, which lets the same design work at other resolutions.
Raster paintBoat(const BoatColours& colours, int number, int size) {
    Raster out(size, size, colours.main);
    const float S = static_cast<float>(size);
    auto rect = [&](float u0, float v0, float u1, float v1, Colour c) {
        // The end row and column are left out. Two rectangles with a common border therefore
        // neither overlap nor leave a gap: at size 1024 a border at 0.3 is pixel 307, where one
        // stops and the next begins.
        for (int y = static_cast<int>(v0 * S); y < static_cast<int>(v1 * S); ++y)
            for (int x = static_cast<int>(u0 * S); x < static_cast<int>(u1 * S); ++x) out.blend(x, y, c);
    };
    const Colour white = rgb(246, 248, 250), dark = rgb(30, 34, 40), darker = mix(colours.main, rgb(0, 0, 0), 0.35f);
    // Hull sides: a white rubbing strake at the gunwale, the main colour,
    // an accent stripe sweeping up to the bow and dark bottom paint, bow at
    // the band's left. Both sides map u from bow to stern, so the port side
    // shows its band mirrored: its copy carries mirrored digits, which then
    // read the right way round.
    const int bandHeight = static_cast<int>(S * (L::kHullBottom - L::kHullTop) / 2);
    auto paintBand = [&](bool mirroredDigits) {
        Raster band(size, bandHeight, colours.main);
        const float H = static_cast<float>(bandHeight);
        auto bandRect = [&](float v0, float v1, Colour c) {
            for (int y = static_cast<int>(v0 * H); y < static_cast<int>(v1 * H); ++y)
                for (int x = 0; x < size; ++x) band.blend(x, y, c);
        };
        bandRect(0, 0.07f, white);
        Mask sweep(size, bandHeight), thin(size, bandHeight);
        // Each stripe is one outline, from the stern along the upper edge to the bow and back
        // along the lower edge. The accent stripe narrows from 0.14 of the band's height at the
        // stern to 0.08 at the bow, and the thin white one stays 0.03 below it.
        fillPolygon(sweep, {{S, 0.40f * H}, {0.45f * S, 0.34f * H}, {0.01f * S, 0.14f * H}, {0.01f * S, 0.22f * H}, {0.45f * S, 0.46f * H}, {S, 0.54f * H}});
        fillPolygon(thin, {{S, 0.57f * H}, {0.45f * S, 0.49f * H}, {0.01f * S, 0.25f * H}, {0.01f * S, 0.28f * H}, {0.45f * S, 0.52f * H}, {S, 0.60f * H}});
        paint(band, sweep, colours.accent);
        paint(band, thin, white);
        bandRect(0.72f, 1.0f, mix(dark, colours.main, 0.15f));
        // Drawn after the bottom paint so that the white line covers its upper edge at 0.72.
        bandRect(0.71f, 0.73f, white);
        Typeface face(dejaVuFont("DejaVuSans-Bold.ttf"), static_cast<int>(H * 0.24f));
        const std::u32string text = utf32(std::to_string(number));
        const int cx = static_cast<int>(0.3f * S);
        const float cy = 0.26f * H;
        Mask digits(size, bandHeight), disc(size, bandHeight);
        // The text is centred on cx by its width. Its baseline lies 0.36 of the ascender below the
        // disc's centre, which puts the digits roughly in the middle of the disc.
        face.drawText(digits, text, cx - face.textWidth(text) / 2, static_cast<int>(cy + face.ascender() * 0.36f));
        if (mirroredDigits) {
            // Mirrors the digits about cx, so they stay on their disc. At size 1024 cx is 307, and
            // column 300 takes column 314. Columns past 614 ask for a negative one, so the read
            // relies on get() accepting positions outside the mask. A second mask is needed
            // because flipping in place would overwrite columns still to be read.
            Mask flipped(size, bandHeight);
            for (int y = 0; y < bandHeight; ++y)
                for (int x = 0; x < size; ++x) flipped.at(x, y) = digits.get(2 * cx - x, y);
            digits = flipped;
        }
        fillEllipse(disc, static_cast<float>(cx), cy, 0.075f * S, H * 0.13f);
        // The widened disc goes first and the white one on top of it, which leaves a dark rim
        // about two pixels wide. The digits come last.
        paint(band, disc.dilated(2.0f), dark);
        paint(band, disc, white);
        paint(band, digits, dark);
        return band;
    };
    const Raster starboard = paintBand(false), port = paintBand(true);
    const int portTop = static_cast<int>(S * (L::kHullTop + L::kHullBottom) / 2);
    for (int y = 0; y < bandHeight; ++y)
        for (int x = 0; x < size; ++x) {
            // The starboard band goes to the top of the hull region and the port band to its
            // middle, matching the sides that vOf in boatMesh() assigns to them.
            out.at(x, static_cast<int>(S * L::kHullTop) + y) = starboard.at(x, y);
            out.at(x, portTop + y) = port.at(x, y);
        }
    // Deck from above: main colour with two white racing stripes down the
    // middle (across v), a dark non-slip edge along the gunwales.
    rect(0, L::kDeckTop, 1, L::kDeckBottom, mix(colours.main, white, 0.08f));
    // The deck's centre line: boatMesh() maps column fraction 0 to 0.01 + 0.32 * 0.5 below the top
    // of the deck region. If that mapping changes, the stripes leave the middle.
    const float mid = L::kDeckTop + 0.01f + 0.16f;
    rect(0, mid - 0.05f, 1, mid - 0.025f, white);
    rect(0, mid + 0.025f, 1, mid + 0.05f, white);
    rect(0, mid - 0.012f, 1, mid + 0.012f, colours.accent);
    rect(0, L::kDeckTop, 1, L::kDeckTop + 0.018f, darker);
    rect(0, L::kDeckBottom - 0.025f, 1, L::kDeckBottom, darker);
    // Trim strip: transom, cockpit, seats, cowl, glass.
    rect(0, L::kTrimTop, 0.3f, L::kTrimBottom, colours.main);
    rect(0.02f, L::kTrimTop + 0.02f, 0.28f, L::kTrimTop + 0.035f, white);
    rect(0.1f, L::kTrimTop + 0.05f, 0.2f, L::kTrimTop + 0.07f, colours.accent);
    rect(0.3f, L::kTrimTop, 0.56f, L::kTrimBottom, rgb(70, 74, 80));
    rect(0.3f, L::kTrimTop + 0.05f, 0.56f, L::kTrimBottom, rgb(120, 122, 118));
    // Painted a little wider than it is used: the seats read u from 0.57 to 0.70, this covers 0.56
    // to 0.71. The margin keeps the neighbouring colours out when the texture is filtered.
    rect(0.56f, L::kTrimTop, 0.71f, L::kTrimBottom, rgb(236, 232, 222));
    rect(0.71f, L::kTrimTop, 0.85f, L::kTrimBottom, rgb(44, 46, 52));
    rect(0.72f, L::kTrimTop + 0.06f, 0.84f, L::kTrimTop + 0.08f, colours.accent);
    for (int y = static_cast<int>(L::kTrimTop * S); y < size; ++y)
        for (int x = static_cast<int>(0.85f * S); x < size; ++x) {
            // Runs from 0 at the strip's top to almost 1 at the texture's last row. The
            // windscreen's upper edge maps to the top, so the glass is light above and dark below.
            const float t = (y - L::kTrimTop * S) / ((1.0f - L::kTrimTop) * S);
            out.at(x, y) = mix(rgb(170, 220, 240), rgb(40, 80, 110), t);
        }
    // A little grime noise keeps large areas from looking flat.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Colour& c = out.at(x, y);
            // The product of the sines lies between -1 and 1, so n stays between 0.94 and 1.0. The
            // noise can darken a colour but not push it above its painted value.
            const float n = 0.97f + 0.03f * std::sin(x * 0.9f + y * 1.7f) * std::sin(y * 0.6f);
            c.r *= n;
            c.g *= n;
            c.b *= n;
            // Makes the texture opaque, whatever alpha the blending left behind.
            c.a = 1.0f;
        }
    return out;
}

} // namespace kelvane::assetgen
