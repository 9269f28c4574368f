#pragma once
// The race as a course module: builds the boats, the path animator (with
// the race's ramps) and the camera rig for each course, runs the boats'
// engine sound through a round and hands the camera to the results pan at
// its end.

#include "game/core/CourseModule.h"
#include "game/feedback/FeedbackDisplay.h"
#include "game/engine/BoatEffects.h"
#include "game/race/RaceRamps.h"
#include "game/race/RaceSetup.h"
#include "settings/SettingsKeys.h"

#include <cstdint>

namespace kelvane {

class BoatSound;
class EngineTimer;
class RaceHud;
class SoundCache;

// What the race works with, from the composition root.
struct RaceContext {
    irr::scene::ISceneManager* smgr = nullptr;  // where each course's race is built
    SoundCache* sounds = nullptr;               // the engine sound, the ramps and splashes (may be null: silent)
    // The `round_duration` setting as read (the path bounds it).
    std::uint32_t roundDurationSetting = keys::roundDuration.fallback;
    // Held while the water draws the scene again: the race's animators stand
    // still then (may be null: never held).
    const EngineTimer* hold = nullptr;
};

class RaceModule : public CourseModule, public HostEventListener {
public:
    // `hud` receives the boats and the colour (may be null); `effects` makes
    // each boat's effects and `rampLook` each ramp's materials (either may
    // be empty).
    RaceModule(const RaceContext& context, RaceHud* hud, BoatEffectsFactory effects, RampLook rampLook = {});
    // The race's scene may outlive the module: it lets go of the HUD and
    // of the ramps.
    ~RaceModule() override;

    const char* name() const override { return "race"; }
    void build(const CourseBuild& build) override;
    void roundStarted() override;
    void roundEnded(const RoundResult& result, const FrameTime& time) override;
    void courseAbandoned() override;
    void simulate(const FrameTime& time) override;
    // After the bars have fed the boats: their speeds, in the same frame.
    void simulateFeedback(const FrameTime& time, const Round& round) override;
    void endOfRun() override;

    const RaceNodes& nodes() const;
    // The host's colour switch.
    void colourModeChanged(int mode) override;
    // The R key.
    void toggleAllRamps() { ramps_.toggleAllRamps(); }
    bool allRampsActivated() const { return ramps_.allRampsActivated(); }
    const RaceRamps& ramps() const { return ramps_; }

private:
    void stopSound();

    RaceContext context_;
    RaceHud* hud_;
    BoatEffectsFactory effects_;
    RaceScene scene_;
    RaceRamps ramps_;
    int colourMode_ = 0;  // the host's, as last told
    std::unique_ptr<BoatSound> sound_;  // the boats' engine sound, from a round's start
};

} // namespace kelvane
