#include "game/core/FrameBudget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

using namespace kelvane;

namespace {

// A machine on which each level of the picture costs its own time a frame,
// with the noise of a shared machine on top; what the budget did, frame by frame.
struct Course {
    std::vector<int> levels;  // the level after each frame
    int changes = 0;
    int ups = 0;
    int changesAfter(std::size_t frame) const
    {
        int n = 0;
        for (std::size_t i = frame + 1; i < levels.size(); ++i) n += levels[i] != levels[i - 1];
        return n;
    }
};

// `cost(level, frame)`: the frame's time at that level before the noise;
// `noise`: each frame is the cost times a factor drawn from 1 ± noise.
Course race(const std::function<float(int, int)>& cost, int levels, int frames, float noise, float capMs = 25.f)
{
    FrameBudget budget(capMs, levels);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> factor(1.f - noise, 1.f + noise);
    Course run;
    for (int f = 0; f < frames; ++f) {
        const int change = budget.step(cost(budget.level(), f) * factor(random));
        run.changes += change != 0;
        run.ups += change < 0;
        run.levels.push_back(budget.level());
    }
    return run;
}

std::function<float(int, int)> ladder(std::vector<float> costs)
{
    return [costs](int level, int) { return costs[static_cast<std::size_t>(level)]; };
}

TEST(FrameBudget, FrameTimeSeriesGiveTheirLevels)
{
    const std::vector<float> weak = {31, 28, 25.5f, 23, 20, 18, 16, 14};
    const struct Case {
        const char* what;
        std::function<float(int, int)> cost;
        float noise;
        int levels;
        int endLevel;
        int maxChanges;
        int settledBy = 4000;  // no change after this frame
    } cases[] = {
        {"under the cap: the full picture throughout", ladder({20, 18, 16}), 0.f, 3, 0, 0},
        {"over the cap: down to the first level that fits, and no further", ladder(weak), 0.f, 8, 3, 3},
        {"far over the cap: to the cheapest level, and no lower", ladder({90, 80, 70, 60}), 0.f, 4, 3, 3},
        {"a slow frame now and then steps nothing",
         [](int, int f) { return f % 40 == 0 ? 300.f : 15.f; }, 0.f, 8, 0, 0},
        {"the load goes away: back up to the full picture",
         [](int level, int f) { return (f < 400 ? 40.f : 12.f) * (1.f - 0.1f * static_cast<float>(level)); }, 0.f,
         8, 0, 8},
        {"the level above would not fit: it stays, though there is headroom", ladder({30, 17}), 0.f, 2, 1, 1},
        {"a noisy machine whose frames fit at one level: it stops there", ladder({36, 32, 29, 26, 20, 18, 16, 14}),
         0.2f, 8, 4, 4},
        // No level meets the cap: it gets to the cheapest within a few
        // windows, not a window a level, and stays.
        {"no level fits: to the cheapest in two steps", ladder({90, 80, 70, 60, 55, 50, 45, 40}), 0.f, 8, 7, 2, 48},
        {"no level fits, a noisy machine: to the cheapest, and it stays",
         ladder({90, 80, 70, 60, 55, 50, 45, 40}), 0.4f, 8, 7, 2, 64},
        {"the default preset on two software cores, as measured", ladder({88, 75, 66, 60, 50, 46, 42, 38}), 0.25f,
         8, 7, 2, 64},
        {"just over the cap: one level at a time, never over the one that fits",
         ladder({27, 26, 24, 20, 18, 16, 14, 12}), 0.f, 8, 2, 2},
    };
    for (const Case& c : cases) {
        const Course run = race(c.cost, c.levels, 4000, c.noise);
        EXPECT_EQ(run.levels.back(), c.endLevel) << c.what;
        EXPECT_LE(run.changes, c.maxChanges) << c.what;
        EXPECT_EQ(run.changesAfter(static_cast<std::size_t>(c.settledBy)), 0) << c.what;
    }
}

TEST(FrameBudget, ANoisySeriesAroundTheCapDoesNotOscillate)
{
    // Each level a tenth cheaper, the frames spread by ±40 %, from well over
    // the cap; whatever level it settles on, it stays there.
    const auto cost = [](int level, int) { return 34.f * std::pow(0.9f, static_cast<float>(level)); };
    for (float noise : {0.1f, 0.25f, 0.4f}) {
        const Course run = race(cost, 8, 20000, noise);
        EXPECT_EQ(run.changesAfter(1000), 0) << "noise " << noise;
        // Down only: a machine whose load does not change is never tried
        // at a level it already left.
        EXPECT_EQ(run.ups, 0) << "noise " << noise;
        EXPECT_LE(run.changes, 6) << "noise " << noise;
    }
}

TEST(FrameBudget, StepsWaitForAWholeWindowAtTheNewLevel)
{
    // Frames just over the cap, so that each step is one level.
    FrameBudget budget(25.f, 4);
    int firstStep = -1, secondStep = -1;
    for (int f = 0; f < 100 && secondStep < 0; ++f) {
        if (budget.step(27.f) == +1) (firstStep < 0 ? firstStep : secondStep) = f;
    }
    // The short window (16 frames) fills before the first step and again before the next.
    EXPECT_EQ(firstStep, 15);
    EXPECT_EQ(secondStep, 31);
    EXPECT_FLOAT_EQ(budget.lastFramesMs(), 27.f);
    // Far over the cap the first window jumps, and says by how many levels.
    FrameBudget far(25.f, 8);
    int change = 0;
    for (int f = 0; f < 16; ++f) change = far.step(90.f);
    EXPECT_EQ(change, 5);
    EXPECT_EQ(far.level(), 5);
    // No cap at all: straight to the cheapest level.
    FrameBudget none(0.f, 8);
    for (int f = 0; f < 16; ++f) change = none.step(90.f);
    EXPECT_EQ(change, 7);
    // A frame time that is no number, or negative, is no frame.
    FrameBudget other(25.f, 4);
    for (int f = 0; f < 100; ++f) other.step(std::nanf(""));
    for (int f = 0; f < 100; ++f) other.step(-5.f);
    EXPECT_EQ(other.level(), 0);
}

TEST(FrameBudget, TheLadderAndItsLogLines)
{
    const BudgetLevel medium{1.f, 2, 256};
    const std::vector<BudgetLevel> expected = {
        {1.f, 2, 256}, {0.9f, 2, 256}, {0.8f, 2, 256}, {0.7f, 2, 256},
        {0.7f, 4, 256}, {0.7f, 4, 128}, {0.6f, 4, 128}, {0.5f, 4, 128},
    };
    EXPECT_EQ(budgetLadder(medium, false), expected);
    // A fixed scale: only the wakes and the water step.
    EXPECT_EQ(budgetLadder({0.8f, 1, 512}, true),
              (std::vector<BudgetLevel>{{0.8f, 1, 512}, {0.8f, 4, 512}, {0.8f, 4, 128}}));
    // Nothing left to give.
    EXPECT_EQ(budgetLadder({0.5f, 4, 128}, false), (std::vector<BudgetLevel>{{0.5f, 4, 128}}));

    const struct {
        BudgetLevel from, to;
        const char* line;
    } lines[] = {
        {{0.9f, 2, 256}, {0.8f, 2, 256}, "Frame budget: render scale 0.8 (frames 31 ms, cap 25 ms).\n"},
        {{0.7f, 2, 256}, {0.7f, 4, 256}, "Frame budget: quarter-resolution wakes (frames 31 ms, cap 25 ms).\n"},
        {{0.7f, 4, 256}, {0.7f, 2, 256}, "Frame budget: half-resolution wakes (frames 31 ms, cap 25 ms).\n"},
        {{0.7f, 4, 256}, {0.7f, 4, 128}, "Frame budget: water images 128 x 128 (frames 31 ms, cap 25 ms).\n"},
        {{1.f, 2, 256}, {0.5f, 4, 128},
         "Frame budget: render scale 0.5, quarter-resolution wakes, water images 128 x 128 (frames 31 ms, cap 25 ms).\n"},
        {{0.8f, 2, 256}, {0.8f, 4, 128},
         "Frame budget: quarter-resolution wakes, water images 128 x 128 (frames 31 ms, cap 25 ms).\n"},
    };
    for (const auto& l : lines) EXPECT_EQ(budgetStepLine(budgetStep(l.from, l.to, 31.2f, 25.f)), l.line);
}

} // namespace
