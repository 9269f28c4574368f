/*
 * Checks the arithmetic that turns a bar's numbers into pixels, with no device and no drawing. A
 * BarReading moves shown copies of value and threshold towards the accepted ones, and step()
 * returns their ratio, from which fill, client number and marker warning all follow. The layout
 * functions give the bars their rectangles, side bars first because the target bar is fitted
 * between them. The frame functions then split a rectangle, for a given ratio, into picture pieces
 * and markers. creditPoints stands apart and carries a running counter into a score through state
 * its caller keeps.
 */
#include "game/hud/BarGeometry.h"
#include "game/hud/PointCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace kelvane::hud;

namespace {

const float kInf = std::numeric_limits<float>::infinity();

TEST(BarReadingTest, IgnoresWhatTheBarCannotShow)
{
    struct Case {
        const char* name;
        BarKind kind;
        float value, threshold;  // sent after 0.4 / 0.3
        float wantValue, wantThreshold;
    };
    // A value is taken from 0 up. A threshold of 0 is taken by a target bar but refused by a side
    // bar.
    const Case cases[] = {
        {"plain numbers", BarKind::Side, 0.6f, 0.2f, 0.6f, 0.2f},
        {"nothing arrived (-1)", BarKind::Side, -1.f, -1.f, 0.4f, 0.3f},
        {"side bar threshold 0", BarKind::Side, 0.f, 0.f, 0.f, 0.3f},
        {"target bar threshold 0", BarKind::Target, 0.f, 0.f, 0.f, 0.f},
        {"target bar negative", BarKind::Target, -0.5f, -0.5f, 0.4f, 0.3f},
    };
    for (const Case& c : cases) {
        BarReading r(c.kind);
        EXPECT_EQ(r.value(), 0.f) << c.name;
        EXPECT_EQ(r.threshold(), 0.125f) << c.name;
        // Valid numbers go in first, so a refused one shows as 0.4 or 0.3 staying in place and
        // cannot be mistaken for a default.
        r.setValue(0.4f);
        r.setThreshold(0.3f);
        r.setValue(c.value);
        r.setThreshold(c.threshold);
        EXPECT_FLOAT_EQ(r.value(), c.wantValue) << c.name;
        EXPECT_FLOAT_EQ(r.threshold(), c.wantThreshold) << c.name;
    }
}

TEST(BarReadingTest, ShownCopiesFollowByTwiceTheFrameTime)
{
    struct Case {
        float seconds;
        float shownValue, shownThreshold;
    };
    // From the defaults (0, 0.125) towards value 0.8, threshold 0.4.
    const Case cases[] = {
        {0.f, 0.f, 0.125f},
        {0.1f, 0.16f, 0.18f},
        {0.25f, 0.4f, 0.2625f},
        {0.5f, 0.8f, 0.4f},  // a frame after a pause jumps to the targets
        {3.f, 0.8f, 0.4f},
    };
    for (const Case& c : cases) {
        BarReading r(BarKind::Side);
        r.setValue(0.8f);
        r.setThreshold(0.4f);
        // A step covers min(1, 2 * seconds) of the remaining way. At 0.1 s that is 0.2, so the
        // threshold goes to 0.125 + 0.2 * 0.275 = 0.18. The cap at 1 keeps a 3 s frame from
        // overshooting.
        const float ratio = r.step(c.seconds);
        EXPECT_NEAR(r.shownValue(), c.shownValue, 1e-6) << c.seconds;
        EXPECT_NEAR(r.shownThreshold(), c.shownThreshold, 1e-6) << c.seconds;
        EXPECT_FLOAT_EQ(ratio, r.shownValue() / r.shownThreshold()) << c.seconds;
    }
}

TEST(BarReadingTest, TargetBarWithThresholdZeroIsFullEvenAtValueZero)
{
    BarReading target(BarKind::Target);
    target.setThreshold(0.f);
    // Half a second covers the whole way, so both shown numbers are exactly 0. A plain 0 / 0 would
    // be NaN, hence the demand for infinity.
    const float ratio = target.step(0.5f);
    EXPECT_EQ(ratio, kInf);
    EXPECT_EQ(barFill(ratio), 1.f);
    EXPECT_EQ(clientNumber(ratio), 1.f);
    EXPECT_FALSE(markerWarns(BarKind::Target, ratio));

    // Part-way there the threshold is still above 0 and the ratio finite.
    BarReading easing(BarKind::Target);
    easing.setValue(0.1f);
    easing.setThreshold(0.f);
    EXPECT_FLOAT_EQ(easing.step(0.25f), 0.05f / 0.0625f);
}

TEST(BarReadingTest, RatioGivesFillClientNumberAndMarker)
{
    struct Case {
        float ratio;
        float fill, client;
        bool sideWarns, targetWarns;
    };
    // Fill is 0.7 * ratio and the client number is ratio - 1, both capped at 1. The bar is
    // therefore full from about 1.43, while the client number rises until 2.
    const Case cases[] = {
        {0.f, 0.f, -1.f, false, true},
        {0.5f, 0.35f, -0.5f, false, true},
        {0.99f, 0.693f, -0.01f, false, true},
        {1.f, 0.7f, 0.f, true, false},  // at the threshold: 70 % full
        {1.f / 0.7f, 1.f, 1.f / 0.7f - 1.f, true, false},
        {2.f, 1.f, 1.f, true, false},
        {5.f, 1.f, 1.f, true, false},
        {kInf, 1.f, 1.f, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(barFill(c.ratio), c.fill, 1e-5) << c.ratio;
        EXPECT_NEAR(clientNumber(c.ratio), c.client, 1e-5) << c.ratio;
        EXPECT_EQ(markerWarns(BarKind::Side, c.ratio), c.sideWarns) << c.ratio;
        EXPECT_EQ(markerWarns(BarKind::Target, c.ratio), c.targetWarns) << c.ratio;
    }
}

TEST(BarLayoutTest, SideBarsHugTheEdgesAndTheTargetBarSitsBetween)
{
    EXPECT_EQ(screenMargin(1024), 20);
    EXPECT_EQ(screenMargin(640), 12);
    EXPECT_EQ(screenMargin(49), 0);

    const PixelRect left = sidebarLayout(1024, 768, 0, {64, 32});
    const PixelRect right = sidebarLayout(1024, 768, 1, {64, 32});
    EXPECT_EQ(left, (PixelRect{20, 20, 84, 748}));
    EXPECT_EQ(right, (PixelRect{940, 20, 1004, 748}));

    struct Case {
        const char* name;
        PixelRect left, right;
        PixelRect want;
    };
    // An empty rectangle stands for an absent side bar, and the target bar then reaches to the
    // screen margin. Beside a bar it keeps one margin of 20 as a gap: 84 + 20 = 104.
    const Case cases[] = {
        {"both side bars", left, right, {104, 700, 920, 748}},
        {"left bar missing", {}, right, {20, 700, 920, 748}},
        {"right bar missing", left, {}, {104, 700, 1004, 748}},
        {"both missing", {}, {}, {20, 700, 1004, 748}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(targetBarLayout(1024, 768, c.left, c.right, {32, 48}), c.want) << c.name;
}

// The two side ends add up to 32 pixels, the shortest fill, so at the minimum they meet with no
// middle piece.
const BarPictures kSidePictures{{64, 16}, {64, 32}, {64, 16}};
const BarPictures kTargetPictures{{16, 48}, {32, 48}, {16, 48}};

// The pieces of a side bar run without gap from the top piece down to the
// rectangle's bottom; returns the top piece's offset in the rectangle.
int checkSideTiles(const PixelRect& rect, const BarFrame& frame, const char* name)
{
    EXPECT_GE(frame.tiles.size(), 2u) << name;
    const Tile& top = frame.tiles.front();
    const Tile& bottom = frame.tiles.back();
    EXPECT_EQ(top.piece, Piece::First) << name;
    EXPECT_EQ(bottom.piece, Piece::Last) << name;
    EXPECT_EQ(bottom.y + bottom.height, rect.bottom) << name;
    int y = top.y + top.height;
    for (std::size_t i = 1; i + 1 < frame.tiles.size(); ++i) {
        const Tile& t = frame.tiles[i];
        EXPECT_EQ(t.piece, Piece::Middle) << name;
        EXPECT_EQ(t.y, y) << name;
        EXPECT_EQ(t.x, rect.left) << name;
        EXPECT_GT(t.height, 0) << name;
        EXPECT_LE(t.height, 32) << name;
        y += t.height;
    }
    if (frame.tiles.size() > 2) {
        EXPECT_EQ(y, bottom.y) << name;
    }
    return top.y - rect.top;
}

TEST(SidebarFrameTest, FillsFromTheBottomAndNeverShowsLessThan32Pixels)
{
    struct Case {
        const char* name;
        int height;
        float ratio;
        int emptyTop;
    };
    // The empty part is height * (1 - fill), truncated, then held between 0 and height - 32. At
    // half threshold 728 * 0.65 = 473.2 gives 473; at ratio 0.05 it would be 702, so 696 wins.
    const Case cases[] = {
        {"at threshold", 728, 1.f, 218},  // trunc(728 * 0.3)
        {"half threshold", 728, 0.5f, 473},
        {"full", 728, 2.f, 0},
        {"empty", 728, 0.f, 696},  // 32 pixels stay
        {"nearly empty", 728, 0.05f, 696},
        {"small screen at threshold", 100, 1.f, 30},
        {"small screen empty", 100, 0.f, 68},
        {"shorter than the minimum", 20, 0.f, 0},
    };
    for (const Case& c : cases) {
        const PixelRect rect{20, 20, 84, 20 + c.height};
        BarFrame frame;
        sidebarFrame(rect, c.ratio, kSidePictures, frame);
        // In 20 pixels the two 16-pixel ends cannot lie one below the other, so the gap check does
        // not apply.
        const int emptyTop = c.height >= 32 ? checkSideTiles(rect, frame, c.name) : frame.tiles.front().y - rect.top;
        EXPECT_EQ(emptyTop, c.emptyTop) << c.name;
        ASSERT_EQ(frame.markers.size(), 1u);
        // The marker stays put whatever the ratio: 30 % down the height, 5 pixels tall, inset 13
        // pixels on the left and 12 on the right.
        EXPECT_EQ(frame.markers[0].rect, (PixelRect{33, 20 + static_cast<int>(c.height * 0.3f), 72,
                                                    25 + static_cast<int>(c.height * 0.3f)}))
            << c.name;
        EXPECT_EQ(frame.markers[0].warning, c.ratio >= 1.f) << c.name;
    }
}

TEST(SidebarFrameTest, LastMiddleCopyIsCutToTheRemainingHeight)
{
    const PixelRect rect{20, 20, 84, 748};
    BarFrame frame;
    sidebarFrame(rect, 1.f, kSidePictures, frame);
    // 218 empty, 16 top, 478 of middle pieces (14 whole, one of 30), 16 bottom.
    ASSERT_EQ(frame.tiles.size(), 17u);
    EXPECT_EQ(frame.tiles[0].y, 238);
    EXPECT_EQ(frame.tiles[1].y, 254);
    // This copy starts at 254 + 14 * 32 = 702. At its full 32 pixels it would run into the bottom
    // piece at 732.
    EXPECT_EQ(frame.tiles[15].height, 30);
    EXPECT_EQ(frame.tiles[16].y, 732);
    EXPECT_EQ(frame.tiles[16].width, 64);
}

TEST(SidebarFrameTest, AtTheThresholdTheMarkerSitsAtTheFillEdgeForEveryHeight)
{
    // One frame serves all heights, so sidebarFrame has to replace the old pieces and not append
    // to them.
    BarFrame frame;
    for (int h = 32; h <= 2000; ++h) {
        const PixelRect rect{0, 7, 64, 7 + h};
        sidebarFrame(rect, 1.f, kSidePictures, frame);
        // Below height 45 the 32-pixel minimum lifts the fill above the marker: at 44 the fill
        // would be 44 - 13 = 31.
        if (h - static_cast<int>(h * 0.3f) < 32) continue;
        // Both edges must round alike. At height 728, measuring trunc(728 * 0.7) = 509 up from the
        // bottom would put the fill edge at 219, one pixel below the marker's 218.
        ASSERT_EQ(frame.tiles.front().y, frame.markers[0].rect.top) << h;
    }
}

TEST(TargetBarFrameTest, GrowsFromTheCentreAndNeverNarrowerThan60)
{
    struct Case {
        const char* name;
        float ratio;
        int start, end;
        bool warning;
    };
    // Rectangle 104..920: width 816, centre 512, markers at 512 -/+ 285.
    const Case cases[] = {
        {"at threshold", 1.f, 227, 797, false},
        {"just below", 0.99f, 230, 794, true},
        {"full", 3.f, 104, 920, false},
        {"empty", 0.f, 482, 542, true},
        {"nearly empty", 0.05f, 482, 542, true},
        {"threshold 0", kInf, 104, 920, false},
    };
    const PixelRect rect{104, 700, 920, 748};
    for (const Case& c : cases) {
        BarFrame frame;
        // Each half is trunc(816 * 0.35 * ratio) wide, held between 30 and 408. Ratio 0.99 gives
        // 282, so the bar runs from 230 to 794.
        targetBarFrame(rect, c.ratio, kTargetPictures, frame);
        ASSERT_GE(frame.tiles.size(), 2u) << c.name;
        EXPECT_EQ(frame.tiles.front().piece, Piece::First) << c.name;
        EXPECT_EQ(frame.tiles.front().x, c.start) << c.name;
        EXPECT_EQ(frame.tiles.back().piece, Piece::Last) << c.name;
        EXPECT_EQ(frame.tiles.back().x + frame.tiles.back().width, c.end) << c.name;
        int x = frame.tiles.front().x + 16;
        for (std::size_t i = 1; i + 1 < frame.tiles.size(); ++i) {
            EXPECT_EQ(frame.tiles[i].x, x) << c.name;
            EXPECT_LE(frame.tiles[i].width, 32) << c.name;
            x += frame.tiles[i].width;
        }
        if (frame.tiles.size() > 2) {
            EXPECT_EQ(x, frame.tiles.back().x) << c.name;
        }
        for (const Tile& t : frame.tiles) EXPECT_EQ(t.y, 700) << c.name;
        ASSERT_EQ(frame.markers.size(), 2u) << c.name;
        // The markers stand outside the threshold positions, so their inner edges meet the bar's
        // ends when the ratio is 1.
        EXPECT_EQ(frame.markers[0].rect, (PixelRect{222, 725, 227, 748})) << c.name;
        EXPECT_EQ(frame.markers[1].rect, (PixelRect{797, 725, 802, 748})) << c.name;
        EXPECT_EQ(frame.markers[0].warning, c.warning) << c.name;
        EXPECT_EQ(frame.markers[1].warning, c.warning) << c.name;
    }
}

TEST(TargetBarFrameTest, AtTheThresholdTheEndsMeetTheMarkersForEveryWidth)
{
    BarFrame frame;
    // From width 100 the threshold half is at least 35 pixels, above the minimum of 30, so no
    // width needs skipping. At odd widths bar and markers must share one rounded centre.
    for (int w = 100; w <= 2000; ++w) {
        const PixelRect rect{33, 0, 33 + w, 48};
        targetBarFrame(rect, 1.f, kTargetPictures, frame);
        ASSERT_EQ(frame.tiles.front().x, frame.markers[0].rect.right) << w;
        ASSERT_EQ(frame.tiles.back().x + frame.tiles.back().width, frame.markers[1].rect.left) << w;
    }
}

TEST(PointCounterTest, OnlyARisingCounterAddsToTheRoundScore)
{
    struct Step {
        std::uint32_t counter;
        std::uint32_t score;
    };
    // A fall adds nothing but becomes the new base: after 10, a 7 leaves the score alone and 9
    // then adds 2. The numbers are unsigned, so subtracting across a fall would wrap to a huge
    // gain.
    const Step steps[] = {{0, 0}, {10, 10}, {10, 10}, {7, 10}, {9, 12}, {30, 33}, {0, 33}, {1, 34}};
    std::uint32_t last = 0;
    std::uint32_t score = 0;
    for (const Step& s : steps) {
        creditPoints(s.counter, last, score);
        EXPECT_EQ(score, s.score) << s.counter;
        EXPECT_EQ(last, s.counter);
    }
}

TEST(PointCounterTest, TextBoxesLieInTheTargetBarBelowItsMarkerTops)
{
    const PixelRect target{104, 700, 920, 748};
    // The box spans the screen and not the bar, so centred text sits in the middle of the screen.
    EXPECT_EQ(pointTextBox(1024, target), (PixelRect{0, 725, 1024, 748}));
    EXPECT_EQ(pointShadowBox(1024, target), (PixelRect{2, 727, 1026, 750}));
}

} // namespace
