#pragma once
// Scrolls up to four texture layers of a node's first material, each at its
// own speed in texture units per second.

#include <irrlicht.h>

namespace kelvane {

class EngineTimer;

class TexScrollAnimator : public irr::scene::ISceneNodeAnimator {
public:
    static constexpr int kLayers = 4;

    // `startMs` is the time the first step is measured from; no step while
    // `timer` (which outlives the animator) is held.
    TexScrollAnimator(const EngineTimer& timer, irr::u32 startMs, const irr::core::vector2df& layer0,
                      const irr::core::vector2df& layer1 = {}, const irr::core::vector2df& layer2 = {},
                      const irr::core::vector2df& layer3 = {});

    void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
    irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
                                                irr::scene::ISceneManager* newManager = nullptr) override;

    irr::core::vector2df offset(int layer) const { return offsets_[layer]; }

private:
    const EngineTimer& timer_;
    irr::u32 lastTime_;
    irr::core::vector2df speeds_[kLayers];
    irr::u32 moving_ = 0;  // bit per layer whose speed is not (about) zero
    irr::core::vector2df offsets_[kLayers];
};

} // namespace kelvane
