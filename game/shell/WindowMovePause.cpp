#include "game/shell/WindowMovePause.h"

#include "game/core/Log.h"
#include "game/engine/EngineContext.h"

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
            logPrint("Window moved: game time stopped at %u ms.\n", timer->getTime());
        }
    } else if (paused_) {
        paused_ = false;
        logPrint("Window still: game time runs on from %u ms.\n", timer->getTime());
        startEngineTimer();
    }
}

} // namespace kelvane
