/*
 * Turns the time between animation calls into a texture shift for each moving layer, kept as a
 * running offset and written to the first material's texture matrices.
 */
#include "game/effects/TexScrollAnimator.h"

#include "game/engine/EngineTimer.h"

#include <cmath>

namespace kelvane {

using namespace irr;

TexScrollAnimator::TexScrollAnimator(const EngineTimer& timer, u32 startMs, const core::vector2df& layer0,
                                     const core::vector2df& layer1, const core::vector2df& layer2,
                                     const core::vector2df& layer3)
    : timer_(timer), lastTime_(startMs), speeds_{layer0, layer1, layer2, layer3}
{
    // The length is squared, so a speed up to about 0.001 units per second counts as still and
    // that layer's matrix is left alone.
    for (int i = 0; i < kLayers; ++i)
        if (speeds_[i].getLengthSQ() > 0.000001f) moving_ |= 1u << i;
}

void TexScrollAnimator::animateNode(scene::ISceneNode* node, u32 timeMs)
{
    const float seconds = static_cast<float>(timeMs - lastTime_) / 1000.f;
    // Moves on even when the call returns below, so time passed while held is dropped, not made up
    // in a jump.
    lastTime_ = timeMs;
    // A held timer means an extra pass of the same frame: no second step.
    if (timer_.held() || !node || node->getMaterialCount() == 0) return;
    for (int i = 0; i < kLayers; ++i) {
        if (!(moving_ & (1u << i))) continue;
        core::vector2df& o = offsets_[i];
        // Drops whole repeats but keeps the sign: 0.1 per second for 500 ms from 0.98 gives 1.03,
        // stored as 0.03.
        o.X = std::fmod(speeds_[i].X * seconds + o.X, 1.f);
        o.Y = std::fmod(speeds_[i].Y * seconds + o.Y, 1.f);
        node->getMaterial(0).getTextureMatrix(i).setTextureTranslate(o.X, o.Y);
    }
}

scene::ISceneNodeAnimator* TexScrollAnimator::createClone(scene::ISceneNode*, scene::ISceneManager*)
{
    auto* clone = new TexScrollAnimator(timer_, lastTime_, speeds_[0], speeds_[1], speeds_[2], speeds_[3]);
    // The constructor starts offsets at zero; copying them lets the clone scroll on from the same
    // position.
    for (int i = 0; i < kLayers; ++i) clone->offsets_[i] = offsets_[i];
    return clone;
}

} // namespace kelvane
