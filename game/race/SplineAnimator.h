#pragma once
// Moves the three boat groups along the course path on one shared race
// clock. The trainee's speed sets the clock's rate; each opponent runs up to
// 600 ms of path ahead or behind by its own speed. The groups ride on the
// path (the water), each turned along it and its boat banked with the
// curve; when the nitro tank is full (or every ramp is switched on) the
// race's ramp site puts a ramp in the trainee's way.

#include "game/race/RaceBoat.h"
#include "game/race/RaceClock.h"

#include <irrlicht.h>

#include <map>

namespace kelvane {

class CSplineSceneNode;
class EngineTimer;

class SplineAnimator : public irr::scene::ISceneNodeAnimator {
public:
    // Takes the first path node of `smgr`'s scene (none: every group sits at
    // the origin). `ramps` (may be null: no ramps) is not owned. While
    // `hold` (may be null: never) is held, the scene's extra passes run and
    // the groups stay where the frame put them.
    SplineAnimator(irr::u32 startMs, irr::u16 durationSeconds, const irr::core::vector3df& offset,
                   irr::scene::ISceneManager* smgr, RampSite* ramps = nullptr, const EngineTimer* hold = nullptr);
    ~SplineAnimator() override;
    SplineAnimator(const SplineAnimator&) = delete;
    SplineAnimator& operator=(const SplineAnimator&) = delete;

    void animateNode(irr::scene::ISceneNode* group, irr::u32 timeMs) override;
    irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
                                                irr::scene::ISceneManager* newManager = nullptr) override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

    // World point of the path at a race time in milliseconds.
    irr::core::vector3df pathPointAt(std::int64_t raceMs) const;
    // Puts a ramp at race time `raceMs` in front of `boat` (through the ramp
    // site), rising from timer time `nowMs`.
    void placeRamp(irr::scene::ISceneNode* boat, std::int32_t raceMs, irr::u32 nowMs);
    // The ramp site goes before the scene: no more ramps.
    void setRampSite(RampSite* ramps) { ramps_ = ramps; }

    CSplineSceneNode* spline() const { return spline_; }
    const RaceClock& raceClock() const { return clock_; }
    const irr::core::vector3df& offset() const { return offset_; }

private:
    // A BOAT node that is not a RaceBoat: speed 0, heading memory kept here;
    // it is the trainee's when it hangs under the target node (TARG).
    struct StandIn {
        Steering steering;
    };

    struct CloneOf {
        const SplineAnimator& source;
    };
    explicit SplineAnimator(CloneOf from);

    void orient(irr::scene::ISceneNode* group, const irr::core::vector3df& p, const irr::core::vector3df& q) const;

    CSplineSceneNode* spline_ = nullptr;  // grabbed
    RampSite* ramps_ = nullptr;
    RaceClock clock_;
    irr::core::vector3df offset_;
    const EngineTimer* hold_ = nullptr;
    std::map<const irr::scene::ISceneNode*, StandIn> standIns_;
    // Engine time each group was last steered at: its boat's turn rate is
    // smoothed over the time between.
    std::map<const irr::scene::ISceneNode*, irr::u32> steeredAt_;
};

// What the course loader does once per course: one animator for the
// current time and the `round_duration` setting (clamped to 60..600 s),
// offset (0, −20, 0), added to every GROU node below the scene root and run
// once on each so the groups start on the path; the scene keeps it.
// Returns the animator (nullptr without a scene).
SplineAnimator* attachRoundPathAnimator(irr::scene::ISceneManager* smgr, irr::u32 nowMs,
                                        std::uint32_t roundDurationSetting, RampSite* ramps = nullptr,
                                        const EngineTimer* hold = nullptr);

} // namespace kelvane
