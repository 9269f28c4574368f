/*
 * Checks how the window's rectangle and style follow from the settings and the monitors, with
 * plain values and no display. The tests climb from the parts to the whole: reading the size text,
 * the mode's name and the choice of a monitor, then placeWindow(), whose results combine these,
 * and last frameCentred(), which corrects a placement for a window manager's frame. Rectangles are
 * written left, top, width, height.
 */
#include "platform/WindowPlacement.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kelvane {
namespace {

// The flag marks the primary monitor. The second one starts at x = 1024, where the first ends.
const Monitor kLeft{{0, 0, 1024, 768}, true};
const Monitor kRight{{1024, 0, 1280, 1024}, false};
const std::vector<Monitor> kOne{kLeft};
const std::vector<Monitor> kTwo{kLeft, kRight};

TEST(DisplaySize, FourIntegersOrNothing)
{
    // The text puts the size before the position, the rectangle the reverse: "800,600,1920,0" is
    // 800x600 at (1920, 0). Positions may be negative, and text after the fourth number is
    // ignored.
    struct Case {
        const char* text;
        std::optional<ScreenRect> rect;
    } cases[] = {
        {"800,600,1920,0", ScreenRect{1920, 0, 800, 600}},
        {"800, 600, 1920, 0", ScreenRect{1920, 0, 800, 600}},
        {"640,480,-1280,-20", ScreenRect{-1280, -20, 640, 480}},
        {"800,600,1920,0 and more", ScreenRect{1920, 0, 800, 600}},
        {"", std::nullopt},
        {"800,600,1920", std::nullopt},
        {"800;600;1920;0", std::nullopt},
        {"800,600,,0", std::nullopt},
        {"wide,600,0,0", std::nullopt},
        // No window can be made of these.
        {"0,600,0,0", std::nullopt},
        {"800,-600,0,0", std::nullopt},
        {"100000,600,0,0", std::nullopt},
        {"800,600,99999999999,0", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseDisplaySize(c.text), c.rect) << c.text;
}

TEST(DisplayMode, NamedModesAndTheSecondaryForAnythingElse)
{
    EXPECT_EQ(displayModeFrom("full-primary"), DisplayMode::FullPrimary);
    EXPECT_EQ(displayModeFrom("full-coords"), DisplayMode::FullCoords);
    EXPECT_EQ(displayModeFrom("windowed"), DisplayMode::Windowed);
    EXPECT_EQ(displayModeFrom("full-secondary"), DisplayMode::FullSecondary);
    // The comparison minds case, so this counts as an unknown name.
    EXPECT_EQ(displayModeFrom("Windowed"), DisplayMode::FullSecondary);
    EXPECT_EQ(displayModeFrom(""), DisplayMode::FullSecondary);
}

TEST(MonitorRect, PrimarySecondaryAndFallbacks)
{
    // The primary need not be first, nor at the origin.
    const std::vector<Monitor> rightPrimary{{{0, 0, 800, 600}, false}, {{800, 0, 1920, 1080}, true}};
    // A single monitor also serves as the secondary. Where neither of two is marked primary, the
    // second is the secondary. With no monitors at all the answer is 800x600 at the origin.
    struct Case {
        std::vector<Monitor> monitors;
        bool secondary;
        ScreenRect rect;
    } cases[] = {
        {kTwo, false, kLeft.rect},
        {kTwo, true, kRight.rect},
        {kOne, true, kLeft.rect},
        {rightPrimary, false, {800, 0, 1920, 1080}},
        {rightPrimary, true, {0, 0, 800, 600}},
        {{{{0, 0, 1024, 768}, false}, {{1024, 0, 800, 600}, false}}, true, {1024, 0, 800, 600}},
        {{}, false, {0, 0, 800, 600}},
        {{}, true, {0, 0, 800, 600}},
    };
    for (const Case& c : cases) EXPECT_EQ(findMonitorRect(c.monitors, c.secondary), c.rect);
}

TEST(Placement, EachModeAndItsFallback)
{
    // A readable host rectangle is kept even where no listed monitor lies, as with x = 1920 on
    // kOne. An unreadable or empty one falls back to the secondary, or to the single monitor.
    // FullPrimary pays no heed to the size text.
    struct Case {
        const char* what;
        DisplayMode mode;
        const char* size;
        std::vector<Monitor> monitors;
        ScreenRect rect;
        bool captioned;
        bool coversMonitor;
    } cases[] = {
        {"host rectangle", DisplayMode::FullCoords, "800,600,1920,0", kOne, {1920, 0, 800, 600}, false, false},
        {"unreadable host rectangle", DisplayMode::FullCoords, "800x600", kTwo, kRight.rect, false, true},
        {"empty host rectangle", DisplayMode::FullCoords, "", kOne, kLeft.rect, false, true},
        {"secondary", DisplayMode::FullSecondary, "", kTwo, kRight.rect, false, true},
        {"secondary on one monitor", DisplayMode::FullSecondary, "", kOne, kLeft.rect, false, true},
        {"primary", DisplayMode::FullPrimary, "1,1,1,1", kTwo, kLeft.rect, false, true},
        {"windowed, centred on the primary", DisplayMode::Windowed, "", kTwo, {0, 0, 1024, 768}, true, false},
    };
    for (const Case& c : cases) {
        // 1024x768 is the windowed size. It equals the primary's, so the centred window lands at
        // (0, 0).
        const WindowPlacement p = placeWindow(c.mode, c.size, c.monitors, 1024, 768);
        EXPECT_EQ(p.rect, c.rect) << c.what;
        EXPECT_EQ(p.captioned, c.captioned) << c.what;
        EXPECT_EQ(p.coversMonitor, c.coversMonitor) << c.what;
    }
    const std::vector<Monitor> big{{{200, 100, 1920, 1080}, true}};
    // The monitor's own offset counts: 200 + (1920 - 800) / 2 = 760 and 100 + (1080 - 600) / 2 =
    // 340.
    EXPECT_EQ(placeWindow(DisplayMode::Windowed, "", big, 800, 600).rect, (ScreenRect{760, 340, 800, 600}));
    // Odd remainders round down: 895 / 2 gives 447, so left is 647, and 313 / 2 gives 156, so top
    // is 256.
    EXPECT_EQ(placeWindow(DisplayMode::Windowed, "", big, 1025, 767).rect, (ScreenRect{647, 256, 1025, 767}));
}

TEST(Placement, AWindowManagersFrameIsCentredWithTheClientInIt)
{
    const std::vector<Monitor> big{{{200, 100, 1920, 1080}, true}};
    const WindowPlacement p = placeWindow(DisplayMode::Windowed, "", big, 800, 600);
    // Extents are left, right, top, bottom. In the last case the outer width is 810, so the frame
    // starts at 200 + 555 = 755 and the client 10 further, at 765.
    struct Case {
        const char* what;
        FrameExtents frame;
        ScreenRect client;
    } cases[] = {
        {"no frame", {}, {760, 340, 800, 600}},
        {"a caption and thin borders", {1, 1, 20, 1}, {760, 349, 800, 600}},
        {"a frame wider on one side", {10, 0, 30, 10}, {765, 350, 800, 600}},
    };
    for (const Case& c : cases) {
        const ScreenRect r = frameCentred(p, c.frame);
        EXPECT_EQ(r, c.client) << c.what;
        const int outerLeft = r.left - c.frame.left, outerTop = r.top - c.frame.top;
        const int outerWidth = r.width + c.frame.left + c.frame.right;
        const int outerHeight = r.height + c.frame.top + c.frame.bottom;
        // Twice the offset plus the outer size equals the monitor's size when centred; doubling
        // avoids halves. An odd remainder leaves 1: for the thin borders the height gives 2 * 229
        // + 621 - 1080 = -1.
        EXPECT_LE(std::abs(2 * (outerLeft - 200) + outerWidth - 1920), 1) << c.what;
        EXPECT_LE(std::abs(2 * (outerTop - 100) + outerHeight - 1080), 1) << c.what;
    }
}

} // namespace
} // namespace kelvane
