#include "game/shell/FramePacer.h"

#include "settings/SettingsKeys.h"

#include <irrlicht.h>

#include <chrono>
#include <thread>

namespace kelvane {

std::uint32_t frameIntervalUs(std::uint32_t fpsLimit)
{
    const std::uint32_t fps = keys::fpsLimit.bounded(fpsLimit);
    return (1000000u + fps - 1) / fps;
}

FramePacer::FramePacer(irr::ITimer* timer, std::uint32_t intervalUs, Clock clock, Sleep sleep)
    : timer_(timer), interval_(intervalUs), clock_(std::move(clock)), sleep_(std::move(sleep))
{
}

float FramePacer::beginFrame()
{
    std::uint64_t now = clock_();
    std::uint64_t start = now;
    if (havePrevious_) {
        if (now < due_) {
            sleep_(due_ - now);
            timer_->tick();
            now = clock_();
        }
        // Each frame starts on the beat, so a sleep's overshoot or a frame a
        // little late is made up by the next one and the rate holds the cap.
        // A frame later than a whole interval starts a new beat instead of a
        // burst of catching up.
        if (now < due_ + interval_) start = due_;
    }
    due_ = start + interval_;
    const std::uint32_t ms = timer_->getTime();
    lastDeltaMs_ = havePrevious_ ? ms - previousMs_ : 0;
    previousMs_ = ms;
    havePrevious_ = true;
    return static_cast<float>(lastDeltaMs_) / 1000.f;
}

std::uint64_t steadyMicroseconds()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void sleepMicroseconds(std::uint64_t us) { std::this_thread::sleep_for(std::chrono::microseconds(us)); }

} // namespace kelvane
