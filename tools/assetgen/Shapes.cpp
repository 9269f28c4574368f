/*
 * Turns outlines into pixel coverage and merges it into a Mask. Ellipses and rounded rectangles
 * are first turned into point lists and go through fillPolygon, while strokePolyline measures
 * distances to the line directly; bezier only supplies points for either. Coordinates are in
 * pixels with y growing downwards, and parts outside the mask are clipped. Shapes add to what the
 * mask already holds, so several calls build up one picture.
 */
#include "tools/assetgen/Shapes.h"

#include <algorithm>
#include <cmath>

namespace kelvane::assetgen {

void fillPolygon(Mask& mask, const std::vector<Point>& polygon) {
    constexpr int kSubRows = 5;
    const std::size_t n = polygon.size();
    if (n < 3) return;
    float minY = polygon[0].y, maxY = polygon[0].y;
    for (const Point& p : polygon) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int y1 = std::min(mask.height() - 1, static_cast<int>(std::ceil(maxY)));
    std::vector<float> row(static_cast<std::size_t>(mask.width()) + 1);
    struct Crossing {
        float x;
        int dir;
    };
    std::vector<Crossing> crossings;
    for (int y = y0; y <= y1; ++y) {
        std::fill(row.begin(), row.end(), 0.0f);
        for (int s = 0; s < kSubRows; ++s) {
            // Samples through the middle of each fifth of the row: y + 0.1, 0.3, 0.5, 0.7 and 0.9.
            const float sy = y + (s + 0.5f) / kSubRows;
            crossings.clear();
            for (std::size_t i = 0; i < n; ++i) {
                const Point& a = polygon[i];
                const Point& b = polygon[(i + 1) % n];
                // Counting an end on the line as above it makes a vertex shared by two edges count
                // once. It also skips level edges, so the division below never has a zero divisor.
                if ((a.y <= sy) == (b.y <= sy)) continue;
                const float t = (sy - a.y) / (b.y - a.y);
                crossings.push_back({a.x + t * (b.x - a.x), b.y > a.y ? 1 : -1});
            }
            std::sort(crossings.begin(), crossings.end(), [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
            int winding = 0;
            for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
                // Edges going down count +1 and edges going up -1; a sum of zero means the span to
                // the next crossing lies outside.
                winding += crossings[i].dir;
                if (winding == 0) continue;
                // Spread the span [xa, xb) over the pixels it touches.
                const float xa = std::max(0.0f, crossings[i].x);
                const float xb = std::min(static_cast<float>(mask.width()), crossings[i + 1].x);
                if (xb <= xa) continue;
                const int pa = static_cast<int>(xa), pb = static_cast<int>(xb);
                if (pa == pb) {
                    row[pa] += (xb - xa) / kSubRows;
                    continue;
                }
                // A span from 1.25 to 3.5 adds 0.75, 1 and 0.5 fifths to pixels 1, 2 and 3. A span
                // clipped at the right edge has pb equal to the width, with nothing left to add
                // there.
                row[pa] += (pa + 1 - xa) / kSubRows;
                for (int p = pa + 1; p < pb; ++p) row[p] += 1.0f / kSubRows;
                if (pb < mask.width()) row[pb] += (xb - pb) / kSubRows;
            }
        }
        for (int x = 0; x < mask.width(); ++x) {
            float& v = mask.at(x, y);
            const float c = clamp01(row[x]);
            // Union of two coverages: 0.5 over 0.5 gives 0.75, and the result stays within 0..1.
            v = v + c - v * c;
        }
    }
}

void fillEllipse(Mask& mask, float cx, float cy, float rx, float ry) {
    std::vector<Point> poly;
    // The number of sides grows with the size to keep them short: radii of 40 and 40 give 120
    // sides of about two pixels, and small ellipses still get 24.
    const int steps = std::max(24, static_cast<int>((rx + ry) * 1.5f));
    for (int i = 0; i < steps; ++i) {
        const float a = 6.2831853f * i / steps;
        poly.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    fillPolygon(mask, poly);
}

void fillRoundedRect(Mask& mask, float x0, float y0, float x1, float y1, float radius) {
    // More than half the shorter side would make the corner arcs overlap; at exactly half, the
    // short ends become semicircles.
    radius = std::min(radius, std::min(x1 - x0, y1 - y0) * 0.5f);
    std::vector<Point> poly;
    const Point centres[4] = {{x1 - radius, y0 + radius}, {x1 - radius, y1 - radius}, {x0 + radius, y1 - radius}, {x0 + radius, y0 + radius}};
    const int steps = 12;
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= steps; ++i) {
            // Corners run top right, bottom right, bottom left, top left, each a quarter turn
            // starting at -90 degrees for the first. The order of `centres` must match, since the
            // straight sides come from joining one arc's end to the next one's start.
            const float a = 1.5707963f * (c - 1) + 1.5707963f * i / steps;
            poly.push_back({centres[c].x + radius * std::cos(a), centres[c].y + radius * std::sin(a)});
        }
    fillPolygon(mask, poly);
}

// Each pixel takes its coverage from the nearest segment only, so joins and self-crossings within
// one call are not added twice. The line is left open; repeat the first point at the end to close
// it.
void strokePolyline(Mask& mask, const std::vector<Point>& points, float width) {
    if (points.empty()) return;
    const float half = width * 0.5f;
    float minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const Point& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const int x0 = std::max(0, static_cast<int>(minX - half - 1)), x1 = std::min(mask.width() - 1, static_cast<int>(maxX + half + 1));
    const int y0 = std::max(0, static_cast<int>(minY - half - 1)), y1 = std::min(mask.height() - 1, static_cast<int>(maxY + half + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            float best = 1e30f;
            for (std::size_t i = 0; i < points.size(); ++i) {
                const Point& a = points[i];
                // The last point is paired with itself. That zero-length segment takes t = 0,
                // which lets a single point draw a round dot.
                const Point& b = points[i + 1 < points.size() ? i + 1 : i];
                const float dx = b.x - a.x, dy = b.y - a.y;
                const float len2 = dx * dx + dy * dy;
                float t = len2 > 0.0f ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0.0f;
                t = clamp01(t);
                const float ex = a.x + t * dx - px, ey = a.y + t * dy - py;
                best = std::min(best, ex * ex + ey * ey);
            }
            // Coverage falls from 1 to 0 across one pixel centred on the line's edge: for width 4,
            // distances of 1.5, 2 and 2.5 give 1, 0.5 and 0. The bounds above are widened by half
            // + 1 to hold this ramp.
            const float c = clamp01(half + 0.5f - std::sqrt(best));
            float& v = mask.at(x, y);
            v = v + c - v * c;
        }
}

// Returns steps + 1 points, evenly spaced in t rather than in length; `steps` must be at least 1
// because it divides. The weights sum to 1, at t = 0.5 being 1/8, 3/8, 3/8 and 1/8.
std::vector<Point> bezier(Point a, Point b, Point c, Point d, int steps) {
    std::vector<Point> out;
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps, u = 1.0f - t;
        const float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
        out.push_back({w0 * a.x + w1 * b.x + w2 * c.x + w3 * d.x, w0 * a.y + w1 * b.y + w2 * c.y + w3 * d.y});
    }
    return out;
}

} // namespace kelvane::assetgen
