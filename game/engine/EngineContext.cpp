#include "game/engine/EngineContext.h"

#include <irrlicht.h>

#include <chrono>

namespace kelvane {

EngineContext& EngineContext::instance()
{
    static EngineContext context;
    return context;
}

void EngineContext::set(irr::IrrlichtDevice* device)
{
    device_ = device;
    driver_ = device ? device->getVideoDriver() : nullptr;
    smgr_ = device ? device->getSceneManager() : nullptr;
    timer_ = device ? device->getTimer() : nullptr;
}

bool& shaderSupport()
{
    static bool on = false;
    return on;
}

void startEngineTimer()
{
    irr::ITimer* timer = engine().timer();
    for (int guard = 0; timer && timer->isStopped() && guard < 64; ++guard) timer->start();
}

void stopEngineTimer()
{
    irr::ITimer* timer = engine().timer();
    if (timer && !timer->isStopped()) timer->stop();
}

namespace {
int holdDepth = 0;
} // namespace

bool timerHeld() { return holdDepth > 0; }

void holdTimer(bool hold)
{
    using Clock = std::chrono::steady_clock;
    int& depth = holdDepth;
    static Clock::time_point heldSince;
    static bool wasRunning = false;
    irr::ITimer* timer = engine().timer();
    if (hold) {
        if (depth++ == 0) {
            heldSince = Clock::now();
            wasRunning = timer && !timer->isStopped();
            if (timer) timer->stop();
        }
        return;
    }
    if (depth == 0) return;
    if (--depth == 0 && timer) {
        // A timer stopped before the hold (a message, a drag of the window)
        // stays where it stood.
        if (wasRunning) {
            auto held = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - heldSince);
            timer->setTime(timer->getTime() + static_cast<irr::u32>(held.count()));
        }
        timer->start();
    }
}

} // namespace kelvane
