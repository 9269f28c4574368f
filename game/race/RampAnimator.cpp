/*
 * Moves a ramp's y through rising, holding and sinking, at most one change of phase after the
 * start per call, and queues the node for deletion once it has sunk.
 */
#include "game/race/RampAnimator.h"

#include "game/engine/EngineTimer.h"

namespace kelvane {

using namespace irr;

RampAnimator::RampAnimator(float rise, float hold, float high, u32 startMs, const EngineTimer* timerHold)
    : lastTime(startMs), riseTime(rise), holdTime(hold), highY(high), hold_(timerHold)
{
}

void RampAnimator::animateNode(scene::ISceneNode* node, u32 timeMs)
{
    if (!node || (hold_ && hold_->held())) return;
    // The unsigned difference stays right when the timer wraps. A held call leaves lastTime alone,
    // so its time is counted by the next free call.
    elapsed += static_cast<u32>(timeMs - lastTime) / 1000.f;
    lastTime = timeMs;
    float q = -1.f;  // share of the way up; negative: the node stays
    if (state == Start) {
        lowY = node->getPosition().Y;
        state = Rising;
    }
    switch (state) {
    case Rising:
        if (elapsed >= riseTime) {
            // The surplus is carried over: 2.25 s against a rise of 2 s starts the hold at 0.25 s.
            elapsed -= riseTime;
            state = Holding;
            q = 1.f;
        } else {
            q = elapsed / riseTime;
        }
        break;
    case Holding:
        if (elapsed >= holdTime) {
            state = Sinking;
            elapsed -= holdTime;
        }
        break;
    case Sinking:
        if (elapsed >= riseTime) {
            elapsed -= riseTime;
            state = Sunk;
            q = 0.f;
            // Queued, not removed at once, because the node is still being animated and its
            // position is set below.
            node->getSceneManager()->addToDeletionQueue(node);
        } else {
            q = 1.f - elapsed / riseTime;
        }
        break;
    default:
        break;
    }
    if (q >= 0.f) {
        core::vector3df p = node->getPosition();
        // From -100 to -15, a share of 0.5 gives -57.5.
        p.Y = (1.f - q) * lowY + q * highY;
        node->setPosition(p);
    }
}

} // namespace kelvane
