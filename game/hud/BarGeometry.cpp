/*
 * Computes what a feedback bar shows, as plain numbers and rectangles. `BarReading::step` turns
 * the smoothed value and threshold into a ratio, from which fill, marker colour and client number
 * follow. The layout functions place the bars, side bars first because the target bar fits between
 * them, and the frame functions cut a bar into tiles and markers.
 */
#include "game/hud/BarGeometry.h"

#include <algorithm>
#include <limits>

namespace kelvane::hud {

void BarReading::setValue(float value)
{
    if (value >= 0.f) value_ = value;
}

void BarReading::setThreshold(float threshold)
{
    if (threshold < 0.f) return;
    if (kind_ == BarKind::Side && threshold == 0.f) return;
    threshold_ = threshold;
}

float BarReading::step(float seconds)
{
    // A frame of 0.1 s gives t = 0.2, so a shown value of 0 moves to 0.1 when the value is 0.5.
    // From half a second on, the copies reach their goals at once.
    const float t = std::clamp(2.f * seconds, 0.f, 1.f);
    shownValue_ = (1.f - t) * shownValue_ + t * value_;
    shownThreshold_ = (1.f - t) * shownThreshold_ + t * threshold_;
    if (shownThreshold_ == 0.f) {
        // Returned instead of dividing, since 0 / 0 would be NaN; `barFill` and `clientNumber`
        // clamp infinity to their upper limits.
        if (kind_ == BarKind::Target) return std::numeric_limits<float>::infinity();
        shownThreshold_ = 0.000001f;
    }
    return shownValue_ / shownThreshold_;
}

float barFill(float ratio) { return std::clamp(ratio * 0.7f, 0.f, 1.f); }

float clientNumber(float ratio) { return std::clamp(ratio, 0.f, 2.f) - 1.f; }

// At exactly the threshold a side bar already warns, while the target bar does not.
bool markerWarns(BarKind kind, float ratio) { return kind == BarKind::Side ? ratio >= 1.f : ratio < 1.f; }

int screenMargin(int screenWidth) { return static_cast<int>(screenWidth * 0.02f); }

PixelRect sidebarLayout(int screenWidth, int screenHeight, int side, PictureSize middle)
{
    const int margin = screenMargin(screenWidth);
    const int x = side == 0 ? margin : screenWidth - margin - middle.width;
    return {x, margin, x + middle.width, screenHeight - margin};
}

PixelRect targetBarLayout(int screenWidth, int screenHeight, const PixelRect& left, const PixelRect& right,
                          PictureSize middle)
{
    const int margin = screenMargin(screenWidth);
    // A missing right bar has the empty rectangle; its edge at x = 0 would
    // turn the target bar inside out, so the screen edge stands in for it.
    const int rightEdge = right.isEmpty() ? screenWidth : right.left;
    PixelRect rect;
    // An empty left rectangle needs no special case: its right edge is 0, so the bar starts one
    // margin from the screen edge.
    rect.left = left.right + margin;
    rect.right = rightEdge - margin;
    rect.bottom = screenHeight - margin;
    rect.top = rect.bottom - middle.height;
    return rect;
}

void sidebarFrame(const PixelRect& rect, float ratio, const BarPictures& pictures, BarFrame& out)
{
    out.tiles.clear();
    out.markers.clear();
    const int h = rect.height();
    int empty = static_cast<int>(h * (1.f - barFill(ratio)));
    // Ratio 0 on a strip 1000 high gives an empty part of 1000, pulled back here to 968; on a
    // strip under 32 high it becomes 0.
    if (h - empty < kSidebarMinimumShown) empty = std::max(h - kSidebarMinimumShown, 0);
    const int lowerEnd = h - pictures.last.height;

    out.tiles.push_back({Piece::First, rect.left, rect.top + empty, pictures.first.width, pictures.first.height});
    // A height of 0 would never advance y. With empty 300, end pieces 20 high, a middle of 256 and
    // a strip of 1000, tiles start at 320, 576 and 832, the last cut to 148 so that it ends at
    // 980.
    if (pictures.middle.height > 0) {
        for (int y = empty + pictures.first.height; y < lowerEnd; y += pictures.middle.height)
            out.tiles.push_back({Piece::Middle, rect.left, rect.top + y, pictures.middle.width,
                                 std::min(pictures.middle.height, lowerEnd - y)});
    }
    out.tiles.push_back({Piece::Last, rect.left, rect.top + lowerEnd, pictures.last.width, pictures.last.height});

    // Where the fill reaches when the value equals the threshold.
    const int markerTop = rect.top + static_cast<int>(h * 0.3f);
    out.markers.push_back({{rect.left + 13, markerTop, rect.right - 12, markerTop + 5},
                           markerWarns(BarKind::Side, ratio)});
}

void targetBarFrame(const PixelRect& rect, float ratio, const BarPictures& pictures, BarFrame& out)
{
    out.tiles.clear();
    out.markers.clear();
    const int w = rect.width();
    // Measured both ways from the centre, so the bar grows evenly. At width 1000 and ratio 1 it is
    // 350, the same as m below, so the bar's ends just touch the markers.
    const int half = std::max(static_cast<int>(w * barFill(ratio) * 0.5f), kTargetMinimumHalf);
    const int centre = rect.left + w / 2;
    const int start = centre - half;
    const int lastX = centre + half - pictures.last.width;

    out.tiles.push_back({Piece::First, start, rect.top, pictures.first.width, pictures.first.height});
    if (pictures.middle.width > 0) {
        for (int x = start + pictures.first.width; x < lastX; x += pictures.middle.width)
            out.tiles.push_back({Piece::Middle, x, rect.top, std::min(pictures.middle.width, lastX - x),
                                 pictures.middle.height});
    }
    out.tiles.push_back({Piece::Last, lastX, rect.top, pictures.last.width, pictures.last.height});

    // Where the bar's ends reach when the value equals the threshold.
    const int m = static_cast<int>(w * 0.7f * 0.5f);
    const bool warning = markerWarns(BarKind::Target, ratio);
    out.markers.push_back({{centre - m - 5, rect.top + 25, centre - m, rect.bottom}, warning});
    out.markers.push_back({{centre + m, rect.top + 25, centre + m + 5, rect.bottom}, warning});
}

} // namespace kelvane::hud
