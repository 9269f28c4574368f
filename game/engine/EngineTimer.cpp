#include "game/engine/EngineTimer.h"

#include <irrlicht.h>

namespace kelvane {

void EngineTimer::start()
{
    for (int guard = 0; timer_ && timer_->isStopped() && guard < 64; ++guard) timer_->start();
}

void EngineTimer::stop()
{
    if (timer_ && !timer_->isStopped()) timer_->stop();
}

void EngineTimer::hold(bool on)
{
    using Clock = std::chrono::steady_clock;
    if (on) {
        if (holdDepth_++ == 0) {
            heldSince_ = Clock::now();
            wasRunning_ = timer_ && !timer_->isStopped();
            if (timer_) timer_->stop();
        }
        return;
    }
    if (holdDepth_ == 0) return;
    if (--holdDepth_ == 0 && timer_) {
        // A timer stopped before the hold (a message, a drag of the window)
        // stays where it stood.
        if (wasRunning_) {
            auto held = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - heldSince_);
            timer_->setTime(timer_->getTime() + static_cast<irr::u32>(held.count()));
        }
        timer_->start();
    }
}

} // namespace kelvane
