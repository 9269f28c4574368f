/*
 * Swings a camera's target along a straight line with an eased cubic curve, leaving the camera's
 * position alone. The line's direction, length and speed are derived from the two ends and the
 * duration, and each frame's target is worked out afresh from the time since the start.
 */
#include "game/race/ResultsScreenAnimator.h"

#include "game/engine/EngineTimer.h"

namespace kelvane {

using namespace irr;

ResultsScreenAnimator::ResultsScreenAnimator(const core::vector3df& from, const core::vector3df& to, u32 durationMs,
                                             s32 startTimeMs, const EngineTimer* hold)
    : start(from), end(to), startTime(startTimeMs), duration(durationMs), hold_(hold)
{
    recompute();
}

// Must run after any change to `start`, `end` or `duration`. A zero duration gives speed 0 instead
// of a division by zero.
void ResultsScreenAnimator::recompute()
{
    direction = end - start;
    length = static_cast<f32>(direction.getLength());
    direction.normalize();
    speed = duration ? length / static_cast<f32>(duration) : 0.f;
}

float ResultsScreenAnimator::ease(u32 e, u32 duration)
{
    // Also catches a zero duration before the division below.
    if (e >= duration) return 1.f;
    const float f = static_cast<float>(e) / (static_cast<float>(duration) / 2.f);
    // Of 15000 ms, 3750 gives f = 0.5 and a share of 0.0625; 7500 gives 0.5 through the second
    // half's formula, and 11250 gives 0.9375.
    if (f < 1.f) return 0.5f * f * f * f;
    const float g = f - 2.f;
    return 0.5f * (g * g * g + 2.f);
}

void ResultsScreenAnimator::animateNode(scene::ISceneNode* node, u32 timeMs)
{
    if (!node || (hold_ && hold_->held())) return;
    // The cast below is valid only for a camera node.
    if (node->getType() != scene::ESNT_CAMERA) return;
    auto* camera = static_cast<scene::ICameraSceneNode*>(node);
    const u32 e = timeMs - static_cast<u32>(startTime);
    if (e >= duration) {
        camera->setTarget(end);
        return;
    }
    // Duration times speed is the whole length again, so the eased share alone sets how far the
    // target has come.
    camera->setTarget(start + direction * (static_cast<float>(duration) * speed * ease(e, duration)));
}

scene::ISceneNodeAnimator* ResultsScreenAnimator::createClone(scene::ISceneNode*, scene::ISceneManager*)
{
    // The copy keeps the start time, so it runs in step with this one.
    return new ResultsScreenAnimator(start, end, duration, startTime, hold_);
}

void ResultsScreenAnimator::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out) return;
    out->addVector3d("Start", start);
    out->addVector3d("End", end);
    out->addInt("TimeForWay", static_cast<s32>(duration));
}

void ResultsScreenAnimator::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (!in) return;
    if (in->existsAttribute("Start")) start = in->getAttributeAsVector3d("Start");
    if (in->existsAttribute("End")) end = in->getAttributeAsVector3d("End");
    if (in->existsAttribute("TimeForWay")) duration = static_cast<u32>(in->getAttributeAsInt("TimeForWay"));
    // Attributes that are absent leave their values as they were; the derived ones are brought in
    // line here.
    recompute();
}

} // namespace kelvane
