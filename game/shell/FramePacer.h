#pragma once
// Keeps the frame rate under the cap by sleeping the rest of each interval.
// The interval is kept in microseconds of a steady clock, so a cap of 60
// gives 60 frames a second, not the 62.5 of a whole-millisecond interval;
// the frame's delta is still the engine timer's, which stands still while
// the timer is stopped.

#include <cstdint>
#include <functional>

namespace irr { class ITimer; }

namespace kelvane {

// 1 000 000 / fps microseconds, rounded up so the cap is never exceeded,
// with fps clamped to 10..60.
std::uint32_t frameIntervalUs(std::uint32_t fpsLimit);

class FramePacer {
public:
    // A steady clock in microseconds.
    using Clock = std::function<std::uint64_t()>;
    // Must not pause the engine timer.
    using Sleep = std::function<void(std::uint64_t us)>;

    FramePacer(irr::ITimer* timer, std::uint32_t intervalUs, Clock clock, Sleep sleep);

    // Sleeps until one interval after the previous frame's start; returns
    // the frame's delta in seconds of engine timer time.
    float beginFrame();
    std::uint32_t lastDeltaMs() const { return lastDeltaMs_; }

private:
    irr::ITimer* timer_;
    std::uint32_t interval_;
    Clock clock_;
    Sleep sleep_;
    bool havePrevious_ = false;
    std::uint64_t due_ = 0;  // when the next frame may start
    std::uint32_t previousMs_ = 0;
    std::uint32_t lastDeltaMs_ = 0;
};

// The steady clock and sleep the game runs on.
std::uint64_t steadyMicroseconds();
void sleepMicroseconds(std::uint64_t us);

} // namespace kelvane
