/*
 * Keeps recent frame times and delays in two queues and computes rates and quantiles from them on
 * request. Old entries leave only when something new is added, not when a figure is read.
 */
#include "game/operator/FrameStats.h"

#include <algorithm>
#include <vector>

namespace kelvane {

FrameStats::FrameStats(double windowSeconds, std::size_t capacity)
    : window_(windowSeconds), capacity_(capacity == 0 ? 1 : capacity)
{
}

void FrameStats::forget(double now)
{
    // Times later than now go as well, in case the clock was set back.
    while (!frames_.empty() && (frames_.size() > capacity_ || now - frames_.front() > window_ || frames_.front() > now))
        frames_.pop_front();
    while (!delays_.empty() && (delays_.size() > capacity_ || now - delays_.front().at > window_ || delays_.front().at > now))
        delays_.pop_front();
}

void FrameStats::frameDrawn(double now)
{
    frames_.push_back(now);
    forget(now);
}

void FrameStats::delayShown(double now, double ms)
{
    // Raised to 0 because a negative result means no delays.
    delays_.push_back({now, ms < 0 ? 0 : ms});
    forget(now);
}

double FrameStats::fps() const
{
    if (frames_.size() < 2) return 0.0;
    const double span = frames_.back() - frames_.front();
    // Frames at 0, 0.1 and 0.2 s span two intervals: 2 / 0.2 = 10 fps.
    return span > 0 ? (frames_.size() - 1) / span : 0.0;
}

double FrameStats::delayQuantile(double q) const
{
    if (delays_.empty()) return -1.0;
    std::vector<double> v;
    v.reserve(delays_.size());
    for (const Delay& d : delays_) v.push_back(d.ms);
    // Of ten values the median takes index 5 and P99 index 9.
    const std::size_t k = std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

double FrameStats::delayMedianMs() const { return delayQuantile(0.5); }
double FrameStats::delayP99Ms() const { return delayQuantile(0.99); }

} // namespace kelvane
