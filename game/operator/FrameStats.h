#pragma once
// The frame rate and the feedback delay (a value's arrival to the first
// frame drawn with it) over the last few seconds, for the operator page.
// Bounded whatever the frame rate.

#include <cstddef>
#include <deque>

namespace kelvane {

class FrameStats {
public:
    explicit FrameStats(double windowSeconds = 5.0, std::size_t capacity = 4096);

    // One call per drawn frame, at the time it was drawn.
    void frameDrawn(double nowSeconds);
    // For a frame that showed newly arrived values: how long the newest had waited.
    void delayShown(double nowSeconds, double delayMs);

    double fps() const;
    double delayMedianMs() const; // negative: none in the window
    double delayP99Ms() const;

private:
    struct Delay {
        double at;
        double ms;
    };
    void forget(double nowSeconds);
    double delayQuantile(double q) const;

    double window_;
    std::size_t capacity_;
    std::deque<double> frames_;
    std::deque<Delay> delays_;
};

} // namespace kelvane
