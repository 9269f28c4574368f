#pragma once
// The race as a course module: builds the boats, the path animator (with
// the race's ramps) and the camera rig for each course, runs the boats'
// engine sound through a round and hands the camera to the results pan at
// its end.

#include "game/core/CourseModule.h"
#include "game/race/BoatEffects.h"
#include "game/race/RaceRamps.h"

namespace kelvane {

class RaceHud;
struct RaceNodes;

class RaceModule : public CourseModule {
public:
    // `hud` receives the boats and the colour (may be null); `effects` makes
    // each boat's effects and `rampLook` each ramp's materials (either may
    // be empty).
    RaceModule(RaceHud* hud, BoatEffectsFactory effects, RampLook rampLook = {});
    // The race's scene may outlive the module: it lets go of the HUD and
    // of the ramps.
    ~RaceModule() override;

    const char* name() const override { return "race"; }
    void build(const CourseBuild& build) override;
    void roundStarted() override;
    void roundEnded() override;
    void courseAbandoned() override;
    void update(const FrameTime& time) override;
    void endOfRun() override;

    const RaceNodes& nodes() const;
    // The host's colour switch.
    void showColourMode(int mode);
    const RaceRamps& ramps() const { return ramps_; }

private:
    RaceHud* hud_;
    BoatEffectsFactory effects_;
    RaceRamps ramps_;
};

} // namespace kelvane
