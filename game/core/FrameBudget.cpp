#include "game/core/FrameBudget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kelvane {
namespace {

float quantile(std::vector<float> values, float q)
{
    const std::size_t k = static_cast<std::size_t>(q * static_cast<float>(values.size() - 1) + 0.5f);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

float tail(const std::vector<float>& v, int n, float q)
{
    return quantile(std::vector<float>(v.end() - n, v.end()), q);
}

// In tenths, so that 0.7 compares equal to 0.7 however it was reached.
float tenths(int t) { return static_cast<float>(t) / 10.f; }

} // namespace

std::vector<BudgetLevel> budgetLadder(const BudgetLevel& full, bool scaleIsFixed)
{
    std::vector<BudgetLevel> ladder{full};
    BudgetLevel l = full;
    const int from = static_cast<int>(std::lround(full.renderScale * 10.f));
    if (!scaleIsFixed)
        for (int t = from - 1; t >= 7; --t) {
            l.renderScale = tenths(t);
            ladder.push_back(l);
        }
    if (l.wakeDivisor < 4) {
        l.wakeDivisor = 4;
        ladder.push_back(l);
    }
    if (l.waterImageSize > 128) {
        l.waterImageSize = 128;
        ladder.push_back(l);
    }
    if (!scaleIsFixed)
        for (int t = std::min(from, 7) - 1; t >= 5; --t) {
            l.renderScale = tenths(t);
            ladder.push_back(l);
        }
    return ladder;
}

std::string budgetStep(const BudgetLevel& from, const BudgetLevel& to, float framesMs, float capMs)
{
    // A jump over several levels changes several parts: each is named.
    std::string what;
    const auto add = [&what](const char* part) { what += (what.empty() ? "" : ", ") + std::string(part); };
    char part[64];
    if (to.renderScale != from.renderScale) {
        std::snprintf(part, sizeof part, "render scale %.1f", static_cast<double>(to.renderScale));
        add(part);
    }
    if (to.wakeDivisor != from.wakeDivisor)
        add(to.wakeDivisor >= 4 ? "quarter-resolution wakes" : to.wakeDivisor == 2 ? "half-resolution wakes"
                                                                                     : "full-resolution wakes");
    if (to.waterImageSize != from.waterImageSize || what.empty()) {
        std::snprintf(part, sizeof part, "water images %d x %d", to.waterImageSize, to.waterImageSize);
        add(part);
    }
    char step[200];
    std::snprintf(step, sizeof step, "%s (frames %.0f ms, cap %.0f ms)", what.c_str(), static_cast<double>(framesMs),
                  static_cast<double>(capMs));
    return step;
}

std::string budgetStepLine(const std::string& step) { return "Frame budget: " + step + ".\n"; }

FrameBudget::FrameBudget(float capMs, int levels) : FrameBudget(capMs, levels, Windows{}) {}

FrameBudget::FrameBudget(float capMs, int levels, const Windows& windows)
    : capMs_(capMs), levels_(std::max(levels, 1)), windows_(windows),
      belowRatio_(static_cast<std::size_t>(levels_), 0.f)
{
    windows_.shortFrames = std::max(windows_.shortFrames, 1);
    windows_.longFrames = std::max(windows_.longFrames, windows_.shortFrames);
    recent_.reserve(static_cast<std::size_t>(windows_.longFrames));
}

void FrameBudget::changeTo(int level, float framesMs)
{
    level_ = level;
    lastFramesMs_ = framesMs;
    // The frames of the old level say nothing about the new one.
    recent_.clear();
}

int FrameBudget::levelsToDrop(float median) const
{
    // A level saves at most about a fifth of the frame (a tenth off the
    // render scale takes about a fifth of the pixels, and the frame's other
    // work stays): so far over the cap, step over the levels that would
    // miss it even then, rather than spending a window on each while the
    // trainee watches slow frames. Rounded down, so that the jump lands on
    // or above the level that fits; the steps after it go one at a time.
    const int left = levels_ - 1 - level_;
    const float over = std::floor(std::log(median / capMs_) / std::log(1.f / kLevelCost));
    // Compared as a float: no cap (0 ms) makes it infinite.
    if (!(over < static_cast<float>(left))) return left;
    return std::max(static_cast<int>(over), 1);
}

int FrameBudget::step(float frameMs)
{
    if (!(frameMs >= 0.f)) return 0;  // a clock that went back, or no number
    if (recent_.size() == static_cast<std::size_t>(windows_.longFrames)) recent_.erase(recent_.begin());
    recent_.push_back(frameMs);
    const int n = static_cast<int>(recent_.size());

    if (n >= windows_.shortFrames) {
        // The median, so that a single slow frame (a course's first, a
        // hiccup of the machine) steps nothing.
        const float median = tail(recent_, windows_.shortFrames, 0.5f);
        if (measureRatio_) {
            // The first window after a step down: how much cheaper each
            // level it went down made it.
            const int down = level_ - leftLevel_;
            if (down > 0 && median > 0.f) {
                const float each = std::pow(leftAtMs_ / median, 1.f / static_cast<float>(down));
                for (int l = leftLevel_; l < level_; ++l) belowRatio_[static_cast<std::size_t>(l)] = each;
            }
            measureRatio_ = false;
        }
        if (median > capMs_ && level_ + 1 < levels_) {
            const int down = levelsToDrop(median);
            leftLevel_ = level_;
            leftAtMs_ = median;
            measureRatio_ = true;
            changeTo(level_ + down, median);
            return +down;
        }
    }
    if (n >= windows_.longFrames && level_ > 0) {
        // Nearly every frame with room to spare, and the level above, as it
        // was measured against this one, fitting under the cap.
        const float p90 = tail(recent_, windows_.longFrames, 0.9f);
        const float ratio = belowRatio_[static_cast<std::size_t>(level_ - 1)];
        const float median = tail(recent_, windows_.longFrames, 0.5f);
        const bool aboveFits = ratio <= 0.f || median * ratio <= capMs_;
        if (p90 <= capMs_ * (1.f - windows_.headroom) && aboveFits) {
            changeTo(level_ - 1, p90);
            return -1;
        }
    }
    return 0;
}

} // namespace kelvane
