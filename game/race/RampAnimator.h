#pragma once
// Raises a ramp out of the water, holds it and lowers it again, then puts
// the ramp node on the scene manager's deletion queue.

#include <irrlicht.h>

namespace kelvane {

class EngineTimer;

class RampAnimator : public irr::scene::ISceneNodeAnimator {
public:
    enum State { Start = 0, Rising = 1, Holding = 2, Sinking = 3, Sunk = 4 };

    // Its steps count from timer time `startMs`; it stands still while
    // `hold` (may be null: never) is held.
    RampAnimator(float riseTime, float holdTime, float highY, irr::u32 startMs, const EngineTimer* hold = nullptr);

    void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
    bool hasFinished() const override { return state == Sunk; }
    irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode*, irr::scene::ISceneManager* = nullptr) override
    {
        return nullptr;
    }

    int state = Start;
    irr::u32 lastTime = 0;
    float elapsed = 0.f;
    float riseTime;
    float holdTime;
    float lowY = 0.f;  // the node's y when the animator first runs
    float highY;

private:
    const EngineTimer* hold_;
};

} // namespace kelvane
