#include "shell/FramePacer.h"

#include "settings/SettingsKeys.h"

#include <irrlicht.h>

namespace kelvane {

std::uint32_t frameIntervalMs(std::uint32_t fpsLimit)
{
    return 1000u / keys::fpsLimit.bounded(fpsLimit);
}

FramePacer::FramePacer(irr::ITimer* timer, std::uint32_t intervalMs, Sleep sleep)
    : timer_(timer), interval_(intervalMs), sleep_(std::move(sleep))
{
}

float FramePacer::beginFrame()
{
    std::uint32_t now = timer_->getTime();
    if (havePrevious_ && now - previous_ < interval_) {
        sleep_(interval_ - (now - previous_));
        timer_->tick();
        now = timer_->getTime();
    }
    lastDeltaMs_ = havePrevious_ ? now - previous_ : 0;
    previous_ = now;
    havePrevious_ = true;
    return static_cast<float>(lastDeltaMs_) / 1000.f;
}

} // namespace kelvane
