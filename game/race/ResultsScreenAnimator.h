#pragma once
// The camera pan at a round's end: the camera's target moves from `start`
// to `end` in `duration` milliseconds, slow at both ends, then stays at `end`.

#include <irrlicht.h>

namespace kelvane {

class EngineTimer;

class ResultsScreenAnimator : public irr::scene::ISceneNodeAnimator {
public:
    // Stands still while `hold` (may be null: never) is held.
    ResultsScreenAnimator(const irr::core::vector3df& start, const irr::core::vector3df& end, irr::u32 durationMs,
                          irr::s32 startTimeMs, const EngineTimer* hold = nullptr);

    // Moves the target of `camera` (nothing for a node that is no camera).
    void animateNode(irr::scene::ISceneNode* camera, irr::u32 timeMs) override;
    irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
                                                irr::scene::ISceneManager* newManager = nullptr) override;
    // "Start", "End" (3D vectors) and "TimeForWay" (ms).
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

    // The eased share of the way, 0..1, at `e` ms of `duration`.
    static float ease(irr::u32 e, irr::u32 duration);

    irr::core::vector3df start, end;
    irr::core::vector3df direction;  // unit
    float length = 0.f;
    float speed = 0.f;  // length per ms
    irr::s32 startTime;
    irr::u32 duration;
    const EngineTimer* hold_ = nullptr;

private:
    void recompute();
};

} // namespace kelvane
