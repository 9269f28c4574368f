#include "shell/WindowMovePause.h"

#include "engine/EngineContext.h"

#include <irrlicht.h>

namespace kelvane {

void WindowMovePause::update(bool windowMoving)
{
    irr::ITimer* timer = engine().timer();
    if (!timer) return;
    if (windowMoving) {
        // Also when the round started the timer during the move.
        if (!timer->isStopped()) {
            stopEngineTimer();
            paused_ = true;
        }
    } else if (paused_) {
        paused_ = false;
        startEngineTimer();
    }
}

} // namespace kelvane
