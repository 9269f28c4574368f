#pragma once
// Carries a boat over a ramp: moves the boat's mesh up the ramp surface
// (probed under its bow and stern), launches it when the surface falls away,
// lets it fly, dive nose-down and splash, and settles it with five damped
// bounces. Added to the boat node by the ramp placement; the boat takes it
// off in the frame after it finished.

#include <irrlicht.h>

namespace kelvane {

class Boat;
class EngineTimer;
class SoundCache;

class JumpAnimator : public irr::scene::ISceneNodeAnimator {
public:
    enum State { Start = 0, Approach = 1, Rising = 2, Falling = 3, Splash = 4, Finished = 5 };

    // Holds `selector` (the ramp's) until it goes. Reads the boat's mesh box
    // for the probe points; its steps count from timer time `startMs`. The
    // splash plays from `sounds` (may be null). It stands still while `hold`
    // (may be null: never) is held.
    JumpAnimator(Boat* boat, irr::scene::ITriangleSelector* selector, irr::u32 startMs, SoundCache* sounds,
                 const EngineTimer* hold = nullptr);
    ~JumpAnimator() override;
    JumpAnimator(const JumpAnimator&) = delete;
    JumpAnimator& operator=(const JumpAnimator&) = delete;

    void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
    bool hasFinished() const override { return state == Finished; }
    irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode*, irr::scene::ISceneManager* = nullptr) override
    {
        return nullptr;
    }

    // The highest ramp surface under (x, z) plus the probe offset, at least 0.
    float groundHeight(float x, float z) const;

    int state = Start;
    irr::u32 lastTime = 0;
    float timeout = 10.f;
    float pitch = 0.f;
    float pitchRate = 0.f;
    float takeoffPitch = 0.f;
    bool applyPitch = false;
    float height = 0.f;
    float verticalSpeed = 0.f;
    float gravity = 0.f;
    float previousHeight = 0.f;
    irr::core::vector3df basePosition;
    irr::u32 bounces = 0;
    irr::core::vector3df bowPoint, sternPoint;
    bool onRamp = false;
    float probeOffset = 0.f;

private:
    void integrate(float dt);
    void approach(float dt);
    void climbOrTakeOff(float dt);
    void splash();
    void placeMesh();

    Boat* boat_;                                  // the node it is added to
    SoundCache* sounds_;
    const EngineTimer* hold_;
    irr::scene::ISceneNode* mesh_ = nullptr;      // the boat's mesh child
    irr::scene::ITriangleSelector* selector_;     // grabbed
};

} // namespace kelvane
