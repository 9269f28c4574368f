#pragma once
// The feedback bars without the engine: a bar's value and threshold with the
// smoothed copies it shows, the fill and client number they give, where the
// bars sit on the screen and which picture pieces and markers one frame draws.

#include <vector>

namespace kelvane::hud {

struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool operator==(const PixelRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

struct PictureSize {
    int width = 0;
    int height = 0;
};

// Side bars warn above their threshold, the target bar below it.
enum class BarKind { Side, Target };

// A bar's value and threshold as the feeder sends them, and the copies that
// follow them smoothly, so the picture does not jump with every message.
class BarReading {
public:
    explicit BarReading(BarKind kind) : kind_(kind) {}

    // Negative means "nothing arrived yet" and is ignored.
    void setValue(float value);
    // A side bar also ignores 0 (it would divide by it); the target bar takes
    // 0 and then shows itself full.
    void setThreshold(float threshold);

    // Moves the shown copies towards value and threshold by clamp(2 s, 0, 1)
    // and returns shown value / shown threshold (+infinity for a target bar
    // whose shown threshold is 0).
    float step(float seconds);

    float value() const { return value_; }
    float threshold() const { return threshold_; }
    float shownValue() const { return shownValue_; }
    float shownThreshold() const { return shownThreshold_; }

private:
    BarKind kind_;
    float value_ = 0.f;
    float threshold_ = 0.125f;
    float shownValue_ = 0.f;
    float shownThreshold_ = 0.125f;
};

// How full the bar is drawn: a value at its threshold fills 70 %.
float barFill(float ratio);
// What the bar's client gets: -1 at value 0, 0 at the threshold, +1 at twice it.
float clientNumber(float ratio);
// The marker turns red on the wrong side of the threshold.
bool markerWarns(BarKind kind, float ratio);

// Gap between the bars and the screen edges.
int screenMargin(int screenWidth);
// side 0 left, 1 right; a full-height strip as wide as the middle picture.
PixelRect sidebarLayout(int screenWidth, int screenHeight, int side, PictureSize middle);
// Between the two side bars, along the bottom, as tall as the middle picture.
// An empty side bar rectangle stands for a bar that is not drawn.
PixelRect targetBarLayout(int screenWidth, int screenHeight, const PixelRect& left, const PixelRect& right,
                          PictureSize middle);

// The three pictures of a bar: top/middle/bottom of a side bar,
// left/middle/right of the target bar.
enum class Piece { First, Middle, Last };

// The picture's top-left width x height drawn at (x, y).
struct Tile {
    Piece piece;
    int x;
    int y;
    int width;
    int height;
};

struct Marker {
    PixelRect rect;
    bool warning;
};

struct BarPictures {
    PictureSize first;
    PictureSize middle;
    PictureSize last;
};

// One frame of a bar, in drawing order.
struct BarFrame {
    std::vector<Tile> tiles;
    std::vector<Marker> markers;
};

// Side bars never show less than this between the empty part and the bottom.
constexpr int kSidebarMinimumShown = 32;
// The target bar is never narrower than twice this.
constexpr int kTargetMinimumHalf = 30;

// `out` is cleared and refilled, so a bar can reuse it every frame. The
// middle picture must not be empty.
void sidebarFrame(const PixelRect& rect, float ratio, const BarPictures& pictures, BarFrame& out);
void targetBarFrame(const PixelRect& rect, float ratio, const BarPictures& pictures, BarFrame& out);

} // namespace kelvane::hud
