// The round results without the engine: fonts and columns by screen width,
// the rows, the graph's recording, positions and labels, and the blips.

#include "game/hud/ResultsLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

namespace results = kelvane::results;

// The widths stand on both sides of each font change, at 1024 and at 800. The columns are shares
// of the width cut to whole pixels: 20 and 80 % for the largest font, 25 and 75 % for the middle
// one, 30 and 70 % for the smallest. The top row is a quarter of the height less two lines: 768 /
// 4 - 2 * 70 = 52.
TEST(ResultsLayout, FontAndColumnsFollowTheScreenWidth)
{
    struct Case {
        int w, h;
        const char* font;
        int labelX, valueX, topY, line;
    };
    const Case cases[] = {
        {1024, 768, "trebuchet36.xml", 204, 819, 52, 70},
        {1023, 768, "trebuchet24.xml", 255, 767, 92, 50},
        {800, 600, "trebuchet24.xml", 200, 600, 50, 50},
        {799, 600, "trebuchet18.xml", 239, 559, 90, 30},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(results::fontFor(c.w).file, c.font) << c.w;
        const results::Columns col = results::columnsFor(c.w, c.h);
        EXPECT_EQ(col.labelX, c.labelX) << c.w;
        EXPECT_EQ(col.valueX, c.valueX) << c.w;
        EXPECT_EQ(col.topY, c.topY) << c.w;
        EXPECT_EQ(col.lineHeight, c.line) << c.w;
    }
}

// Labels and values alternate in the list, so four rows give eight texts, with the labels at even
// indexes. A title goes in front as a single text and shifts every index by one, which puts the
// last value at index 8.
TEST(ResultsLayout, RowsStartOnTheTopRowUnlessATitleTakesIt)
{
    const results::Columns col = results::columnsFor(1024, 768);
    results::Numbers n;
    n.roundsPlayed = 3;
    n.lastPoints = 70000;
    n.roundScore = 70000;
    n.averageScore = 100.f / 3.f;
    std::vector<results::Text> rows = results::rows(col, n);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0].text, L"          Round:");
    EXPECT_EQ(rows[0].y, col.topY);
    EXPECT_EQ(rows[1].text, L"3");
    EXPECT_EQ(rows[1].x, col.valueX);
    EXPECT_EQ(rows[2].text, L" Total Points:");
    // Kept to 16 bits, the score would read 4464. Only the graph cuts its scores that way.
    EXPECT_EQ(rows[3].text, L"70000") << "the text shows a score above 65535 in full";
    EXPECT_EQ(rows[4].text, L"Round Score:");
    EXPECT_EQ(rows[6].text, L"       Average:");
    EXPECT_EQ(rows[7].text, L"33.3333");
    EXPECT_EQ(rows[7].y, col.topY + 3 * col.lineHeight);

    n.title = L"Results for Ann";
    rows = results::rows(col, n);
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0].text, L"Results for Ann");
    EXPECT_EQ(rows[0].y, col.topY);
    EXPECT_EQ(rows[1].y, col.topY + col.lineHeight) << "the rows move down one line";
    EXPECT_EQ(rows[8].y, col.topY + 4 * col.lineHeight);
}

TEST(ResultsLayout, AverageIsWrittenAsAStreamWritesAFloat)
{
    EXPECT_EQ(results::formatAverage(12.5f), L"12.5");
    EXPECT_EQ(results::formatAverage(0.f), L"0");
    // A stream writes six significant digits by default and leaves out trailing zeros. This number
    // needs seven, so it turns to the exponent form.
    EXPECT_EQ(results::formatAverage(1234567.f), L"1.23457e+06");
}

// The graph keeps the last five rounds, so rounds 6 and 7 each push the oldest point out and point
// i holds scores[i + 2].
TEST(ResultsGraph, SevenRoundsShowRoundsThreeToSevenNewestOnTheRight)
{
    results::Graph g(1024, 768);
    EXPECT_EQ(g.x, 102);
    EXPECT_EQ(g.y, 422);
    EXPECT_EQ(g.width, 819);
    EXPECT_EQ(g.height, 307);
    const std::uint32_t scores[] = {10, 20, 30, 40, 50, 60, 70};
    for (unsigned n = 1; n <= 7; ++n) {
        g.record(n, scores[n - 1]);
        // The round count is what marks a new result. Were 999 taken, it would become the maximum
        // and flatten every other point.
        g.record(n, 999);  // the same count again records nothing
    }
    EXPECT_EQ(g.pointsInUse(), 5);
    EXPECT_EQ(g.maximum, 70);
    // Points use the graph's size less 64 each way, here 755 by 243 pixels, with the bottom at 422
    // + 307 - 64 = 665. The score 30 lies 30 * 243 / 70 = 104 pixels above it, at y 561.
    const int bottom = g.y + g.height - 64;
    for (int i = 0; i < 5; ++i) {
        const results::GraphPoint& p = g.points[static_cast<std::size_t>(i)];
        EXPECT_EQ(p.value, scores[i + 2]) << i;
        EXPECT_EQ(p.x, g.x + (g.width - 64) * i / 4) << i;
        EXPECT_EQ(p.y, bottom - static_cast<int>(p.value * (g.height - 64) / 70)) << i;
    }
    EXPECT_EQ(g.points[4].y, g.y) << "the largest at the top";
}

TEST(ResultsGraph, ScoresEnterModulo65536AndZeroRoundsNever)
{
    results::Graph g(800, 600);
    g.record(0, 5);
    EXPECT_EQ(g.pointsInUse(), 0);
    g.record(1, 65536 + 7);
    EXPECT_EQ(g.points[0].value, 7);
    g.record(2, 0);
    // The maximum is taken from the reduced score, 7 and not 65543, and a later round of 0 leaves
    // it standing.
    EXPECT_EQ(g.maximum, 7);
}

// Heights are a score's share of the maximum. With a maximum of 0 there is nothing to divide by,
// so this case needs its own answer: every point on the bottom line.
TEST(ResultsGraph, AllZeroScoresLieOnTheBottomWithZeroLabels)
{
    results::Graph g(800, 600);
    for (unsigned n = 1; n <= 3; ++n) g.record(n, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g.points[static_cast<std::size_t>(i)].y, g.y + g.height - 64);
    for (const results::Text& t : g.axisLabels()) {
        EXPECT_EQ(t.text, L"0");
        EXPECT_EQ(t.x, g.x - 20);
    }
}

TEST(ResultsGraph, AxisLabelsStandAtFiveHeights)
{
    results::Graph g(1024, 768);
    g.record(1, 400);
    const std::vector<results::Text> labels = g.axisLabels();
    ASSERT_EQ(labels.size(), 5u);
    // With h = 307 the middle label is at 422 + 153 - 15 = 560, and whole-number division puts the
    // others 60 and 121 pixels above and below it.
    const int h = g.height, mid = g.y + h / 2 - 15;
    const std::wstring texts[] = {L"400", L"300", L"200", L"100", L"0"};
    // A label moves 10 pixels further left for each digit: 20 for one, 30 for two, 40 for three.
    const int xs[] = {g.x - 40, g.x - 40, g.x - 40, g.x - 40, g.x - 20};
    const int ys[] = {mid - (h / 2 - 32), mid - (h / 4 - 16), mid, mid + (h / 4 - 16), mid + (h / 2 - 32)};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(labels[static_cast<std::size_t>(i)].text, texts[i]);
        EXPECT_EQ(labels[static_cast<std::size_t>(i)].x, xs[i]);
        EXPECT_EQ(labels[static_cast<std::size_t>(i)].y, ys[i]);
    }
    g.record(2, 40);
    g.record(3, 41);
    // A graph of its own, because the 400 recorded in g is still its largest score and keeps the
    // top label at three digits.
    results::Graph small(1024, 768);
    small.record(1, 40);
    EXPECT_EQ(small.axisLabels()[0].x, small.x - 30) << "two digits";
}

TEST(ResultsGraph, BlipsBlinkInTurnAndTheNewestPlaysTheLongAnimationWithItsSound)
{
    results::Graph g(1024, 768);
    for (unsigned n = 1; n <= 3; ++n) g.record(n, 10 * n);
    int sounds = 0;
    auto frame = [&](float step) { g.animate(step, [&] { ++sounds; }); };

    // Point 0 starts idle, so the first to light up is point 1: a short blink.
    frame(0.1f);
    // The turn passes on from point 0 in the very first call, and point 1 lights up with frame 0.
    // The newest point, further down, already shows frame 1 in the call that lights it.
    EXPECT_EQ(g.animating, 1);
    EXPECT_EQ(g.points[1].mode, results::GraphPoint::Blink);
    EXPECT_EQ(g.points[1].frame, 0);
    frame(0.1f);
    EXPECT_EQ(g.points[1].frame, 1) << "after 0.2 s";
    for (int i = 0; i < 3; ++i) frame(0.1f);
    EXPECT_EQ(g.points[1].mode, results::GraphPoint::Blink);
    frame(0.1f);
    EXPECT_EQ(g.points[1].mode, results::GraphPoint::Idle) << "frame 1 ends the blink after 0.4 s";
    EXPECT_EQ(sounds, 0);

    // The newest: frames 0..8 every 0.1 s, frame 8 for 0.2 s, with the sound.
    frame(0.1f);
    EXPECT_EQ(g.animating, 2);
    EXPECT_EQ(g.points[2].mode, results::GraphPoint::Full);
    EXPECT_EQ(g.points[2].frame, 1);
    for (int f = 2; f <= 8; ++f) {
        frame(0.1f);
        EXPECT_EQ(g.points[2].frame, f);
    }
    frame(0.1f);
    EXPECT_EQ(g.points[2].mode, results::GraphPoint::Full);
    frame(0.1f);
    EXPECT_EQ(g.points[2].mode, results::GraphPoint::Idle);
    // The callback runs in every call while the newest point has its turn: one that lights it,
    // seven for frames 2 to 8, one that holds frame 8 and one that ends it. Playing the sound once
    // per round is therefore up to the caller.
    EXPECT_EQ(sounds, 10);
    frame(0.1f);
    EXPECT_EQ(g.animating, 0) << "wraps to the first point";
}

TEST(ResultsGraph, AFrameRateOfZeroStepsEveryAnimationAtOnce)
{
    results::Graph g(1024, 768);
    g.record(1, 5);
    g.record(2, 6);
    const float inf = std::numeric_limits<float>::infinity();
    // An infinite step exceeds every frame time, yet each call moves the animation on by one frame
    // only. Point 1 is the newest and would sound, so animate must also cope with an empty
    // callback.
    g.animate(inf, {});
    EXPECT_EQ(g.points[1].frame, 1);
    // Seven calls bring frames 2 to 8 and the eighth ends the animation, since the longer hold on
    // frame 8 is over at once too.
    for (int i = 0; i < 8; ++i) g.animate(inf, {});
    EXPECT_EQ(g.points[1].mode, results::GraphPoint::Idle);
}

} // namespace
