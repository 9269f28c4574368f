/*
 * Adds up one round's frames and turns the sums into its summary. start clears everything, frame
 * adds one sample at a time, and finish computes shares, means and quantiles without changing the
 * sums.
 */
#include "game/record/RoundStats.h"

#include <algorithm>
#include <cmath>

namespace kelvane::record {

// Takes its own copy of the values, because nth_element reorders them.
std::optional<double> quantile(std::vector<float> values, double fraction)
{
    if (values.empty()) return std::nullopt;
    // Nearest rank as an index: 0.5 of 5 values gives ceil(2.5) - 1 = 2, the third smallest. The
    // clamp keeps a fraction of 0 from giving -1.
    const std::size_t rank = static_cast<std::size_t>(
        std::clamp(std::ceil(fraction * static_cast<double>(values.size())) - 1.0, 0.0,
                   static_cast<double>(values.size() - 1)));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(rank), values.end());
    return values[rank];
}

void RoundStats::start(double time)
{
    *this = RoundStats();
    lastFresh_ = time;
    // A 10-minute round at 60 frames per second, without growing mid-round.
    frameSeconds_.reserve(36000);
    delays_.reserve(36000);
}

void RoundStats::frame(const FrameSample& s)
{
    const double dt = s.frameSeconds > 0.f ? s.frameSeconds : 0.0;
    for (int c = 0; c < kChannels; ++c) {
        const ChannelReading& r = s.channels[c];
        // Time without both a value and a threshold counts for neither, so 0.5 s above in 2 s
        // known is a share of 0.25.
        if (r.value < 0.f || r.threshold < 0.f) continue;
        channels_[c].known += dt;
        channels_[c].valueTime += dt * r.value;
        if (r.value > r.threshold) channels_[c].above += dt;
    }
    if (s.frameSeconds > 0.f) frameSeconds_.push_back(s.frameSeconds);
    if (s.delayMs >= 0.f) delays_.push_back(s.delayMs);
    if (s.freshValues) {
        longestGap_ = std::max(longestGap_, s.time - lastFresh_);
        lastFresh_ = s.time;
    }
}

RoundSummary RoundStats::finish(double time)
{
    RoundSummary out;
    for (int c = 0; c < kChannels; ++c) {
        const Channel& ch = channels_[c];
        // A channel that never had both stays empty instead of dividing by zero.
        if (ch.known <= 0.0) continue;
        out.channels[c].aboveShare = ch.above / ch.known;
        out.channels[c].mean = ch.valueTime / ch.known;
    }
    // The median frame time gives the median rate; the slowest 1 % of frames
    // are the 99th percentile of frame time.
    if (auto t = quantile(frameSeconds_, 0.5); t && *t > 0.0) out.fpsMedian = 1.0 / *t;
    if (auto t = quantile(frameSeconds_, 0.99); t && *t > 0.0) out.fpsSlowest1 = 1.0 / *t;
    out.delayMedianMs = quantile(delays_, 0.5);
    out.delayP99Ms = quantile(delays_, 0.99);
    out.longestGap = std::max(longestGap_, time - lastFresh_);
    return out;
}

} // namespace kelvane::record
