/*
 * Keeps a sliding window of channel samples, oldest first, trimmed on each add by both age and
 * count.
 */
#include "game/operator/OperatorHistory.h"

namespace kelvane {

// A capacity of 0 becomes 1, because the trimming loop in add would otherwise drop the sample just
// pushed and then call front() on an empty deque.
OperatorHistory::OperatorHistory(double windowSeconds, std::size_t capacity)
    : window_(windowSeconds), capacity_(capacity == 0 ? 1 : capacity)
{
}

void OperatorHistory::add(double timeSeconds, const OperatorSnapshot& snapshot)
{
    // A clock that went back would leave the deque unordered; start afresh instead.
    if (!samples_.empty() && timeSeconds < samples_.back().timeSeconds) samples_.clear();
    OperatorSample s;
    s.timeSeconds = timeSeconds;
    for (int i = 0; i < kOperatorChannels; ++i) {
        s.values[i] = snapshot.channels[i].value;
        s.thresholds[i] = snapshot.channels[i].threshold;
    }
    samples_.push_back(s);
    // The new sample has age 0, so with a window of zero or more the loop stops at it at the
    // latest. With a window of 60 and samples at 0, 30 and 61, the first goes (61 > 60) and the
    // second stays (31). An age of exactly 60 also stays.
    while (samples_.size() > capacity_ || timeSeconds - samples_.front().timeSeconds > window_)
        samples_.pop_front();
}

} // namespace kelvane
