#pragma once
// The last minute of channel values and thresholds, for the page's plot.
// Bounded: samples older than the window go, and at most `capacity` stay
// whatever the rate of snapshots.

#include <array>
#include <cstddef>
#include <deque>

#include "game/operator/OperatorSnapshot.h"

namespace kelvane {

struct OperatorSample {
    double timeSeconds = 0.0; // on the server's steady clock
    std::array<float, kOperatorChannels> values{};
    std::array<float, kOperatorChannels> thresholds{};
};

class OperatorHistory {
public:
    explicit OperatorHistory(double windowSeconds = 60.0, std::size_t capacity = 1200);

    void add(double timeSeconds, const OperatorSnapshot& snapshot);
    // Oldest first.
    const std::deque<OperatorSample>& samples() const { return samples_; }
    double windowSeconds() const { return window_; }

private:
    double window_;
    std::size_t capacity_;
    std::deque<OperatorSample> samples_;
};

} // namespace kelvane
