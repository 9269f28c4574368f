#pragma once
// The frame budget: when the frames take longer than the frame-rate cap's
// interval, the picture is made more cheaply, one step at a time, and made
// well again when there is room. Only how the picture is made changes (the
// scene's resolution, the wakes' buffer, the water's mirror images); what the
// trainee is shown (the bars, the boats' speed, the fog, the sky) never does.
//
// A pure step over the frame times it is given, so a test feeds it a series.

#include <cstdint>
#include <string>
#include <vector>

namespace kelvane {

// How the picture is made at one level of the budget.
struct BudgetLevel {
    float renderScale = 1.f;  // the 3D scene's size over the screen's
    int wakeDivisor = 1;      // the screen's size over the wakes' buffer (1: no buffer)
    int waterImageSize = 512; // the mirror images' side in pixels
    bool operator==(const BudgetLevel& o) const
    {
        return renderScale == o.renderScale && wakeDivisor == o.wakeDivisor && waterImageSize == o.waterImageSize;
    }
};

// The levels from `full` (level 0, the quality preset's picture) down: the
// render scale in tenths to 0.7, then quarter-size wakes, then 128-pixel
// mirror images, then the scale in tenths to 0.5. A fixed scale
// (`scaleIsFixed`) keeps `full`'s scale and leaves the scale steps out.
std::vector<BudgetLevel> budgetLadder(const BudgetLevel& full, bool scaleIsFixed);

// What a step to `to` from `from` did, such as
// "render scale 0.8 (frames 31 ms, cap 25 ms)" (a jump over several levels
// names each part it changed, comma-separated), and the log's line of it,
// "Frame budget: render scale 0.8 (frames 31 ms, cap 25 ms).\n".
std::string budgetStep(const BudgetLevel& from, const BudgetLevel& to, float framesMs, float capMs);
std::string budgetStepLine(const std::string& step);

class FrameBudget {
public:
    struct Windows {
        int shortFrames = 16;   // a step down looks at this many frames
        int longFrames = 160;   // a step up at this many
        float headroom = 0.25f; // a step up needs the long window this far under the cap
    };

    // `capMs`: the interval of the frame-rate cap; `levels`: the number of
    // levels (at least 1; level 0 is the full picture).
    FrameBudget(float capMs, int levels);
    FrameBudget(float capMs, int levels, const Windows& windows);

    // One frame's work in milliseconds (not counting the wait for the cap).
    // Returns the change of level it made: +1 a step down to a cheaper
    // picture (+2 or more: a jump over levels that would miss the cap too),
    // -1 a step back up, 0 none.
    int step(float frameMs);

    int level() const { return level_; }
    float capMs() const { return capMs_; }
    // The frame time behind the last change (the window's median, or its
    // 90th percentile for a step up).
    float lastFramesMs() const { return lastFramesMs_; }

private:
    // The least a level costs against the one above it, as the ladder is made.
    static constexpr float kLevelCost = 0.8f;

    void changeTo(int level, float framesMs);
    int levelsToDrop(float median) const;

    float capMs_;
    int levels_;
    Windows windows_;
    int level_ = 0;
    std::vector<float> recent_;  // frames at this level since the last change
    float lastFramesMs_ = 0.f;
    // The level last left downwards and the median that made us leave it;
    // for each level, how much cheaper the level below it was found: a step
    // back up is taken only when the level above would fit, as last measured.
    int leftLevel_ = 0;
    float leftAtMs_ = 0.f;
    std::vector<float> belowRatio_;
    bool measureRatio_ = false;
};

} // namespace kelvane
