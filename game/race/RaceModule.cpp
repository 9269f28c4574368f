#include "game/race/RaceModule.h"

#include "game/engine/EngineContext.h"
#include "game/race/BoatSound.h"
#include "game/race/RaceSetup.h"
#include "game/race/SplineAnimator.h"

namespace kelvane {

RaceModule::RaceModule(RaceHud* hud, BoatEffectsFactory effects, std::uint32_t roundDurationSetting,
                       RampLook rampLook)
    : hud_(hud), effects_(std::move(effects)), ramps_(hud, std::move(rampLook)),
      roundDurationSetting_(roundDurationSetting)
{
}

RaceModule::~RaceModule()
{
    forgetRaceHud();
    raceNodes().reportTo(nullptr);
    ramps_.forgetHud();
    if (SplineAnimator* path = raceNodes().path()) path->setRampSite(nullptr);
}

void RaceModule::build(const CourseBuild& build)
{
    setupRace(engine().sceneManager(), hud_, effects_, colourMode_);
    raceNodes().reportTo(sound_.get());
    attachRoundPathAnimator(engine().sceneManager(), build.startMs, roundDurationSetting_, &ramps_);
    placeFollowers();
}

// A sound left from an earlier round goes first.
void RaceModule::roundStarted()
{
    sound_.reset();
    sound_ = std::make_unique<BoatSound>();
    raceNodes().reportTo(sound_.get());
}

void RaceModule::stopSound()
{
    raceNodes().reportTo(nullptr);
    sound_.reset();
}

void RaceModule::roundEnded(const RoundResult&)
{
    irr::ITimer* timer = engine().timer();
    endRaceScene(timer ? timer->getTime() : 0);
}
void RaceModule::courseAbandoned() { stopSound(); }

void RaceModule::simulate(const FrameTime&)
{
    if (sound_) sound_->update();
}

void RaceModule::simulateFeedback(const FrameTime& time, const Round&)
{
    raceNodes().stepSpeeds(time.nowMs);
}

void RaceModule::endOfRun() { stopSound(); }

const RaceNodes& RaceModule::nodes() const { return raceNodes(); }

void RaceModule::colourModeChanged(int mode)
{
    colourMode_ = colourModeOf(mode);
    showColourMode(mode);
}

} // namespace kelvane
