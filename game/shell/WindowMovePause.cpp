/*
 * Stops the engine timer when a window move finds it running, and restarts it on the first still
 * frame. paused_ records that the stop was made here, so a timer already stopped by the round is
 * left alone.
 */
#include "game/shell/WindowMovePause.h"

#include "game/core/Log.h"
#include "game/engine/EngineTimer.h"

#include <irrlicht.h>

namespace kelvane {

void WindowMovePause::update(bool windowMoving)
{
    irr::ITimer* timer = timer_.timer();
    if (!timer) return;
    if (windowMoving) {
        // Also when the round started the timer during the move.
        if (!timer->isStopped()) {
            timer_.stop();
            paused_ = true;
            logPrint("Window moved: game time stopped at %u ms.\n", timer->getTime());
        }
    } else if (paused_) {
        paused_ = false;
        logPrint("Window still: game time runs on from %u ms.\n", timer->getTime());
        timer_.start();
    }
}

} // namespace kelvane
