#pragma once
// Keeps the frame rate under the cap by sleeping the rest of each interval.

#include <cstdint>
#include <functional>

namespace irr { class ITimer; }

namespace kelvane {

// 1000 / fps in whole milliseconds, with fps clamped to 10..60.
std::uint32_t frameIntervalMs(std::uint32_t fpsLimit);

class FramePacer {
public:
    using Sleep = std::function<void(std::uint32_t ms)>;

    // `sleep` must not pause the engine timer.
    FramePacer(irr::ITimer* timer, std::uint32_t intervalMs, Sleep sleep);

    // Sleeps when the last frame was shorter than the interval; returns the
    // frame's delta in seconds of engine timer time.
    float beginFrame();
    std::uint32_t lastDeltaMs() const { return lastDeltaMs_; }

private:
    irr::ITimer* timer_;
    std::uint32_t interval_;
    Sleep sleep_;
    bool havePrevious_ = false;
    std::uint32_t previous_ = 0;
    std::uint32_t lastDeltaMs_ = 0;
};

} // namespace kelvane
