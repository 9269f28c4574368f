#include "race/RaceModule.h"

#include "engine/EngineContext.h"
#include "race/BoatSound.h"
#include "race/RaceSetup.h"
#include "race/SplineAnimator.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

namespace kelvane {

RaceModule::RaceModule(RaceHud* hud, BoatEffectsFactory effects, RampLook rampLook)
    : hud_(hud), effects_(std::move(effects)), ramps_(hud, std::move(rampLook))
{
}

RaceModule::~RaceModule()
{
    forgetRaceHud();
    ramps_.forgetHud();
    if (SplineAnimator* path = raceNodes().path()) path->setRampSite(nullptr);
}

void RaceModule::build(const CourseBuild& build)
{
    setupRace(engine().sceneManager(), hud_, effects_, colourMode_);
    attachRoundPathAnimator(engine().sceneManager(), build.startMs,
                            keys::roundDuration.readRaw(SettingsFile::instance(keys::kGameCfg)), &ramps_);
    placeFollowers();
}

void RaceModule::roundStarted() { startBoatSound(); }

void RaceModule::roundEnded(const RoundResult&)
{
    irr::ITimer* timer = engine().timer();
    endRaceScene(timer ? timer->getTime() : 0);
}
void RaceModule::courseAbandoned() { stopBoatSound(); }

void RaceModule::simulate(const FrameTime&)
{
    if (BoatSound* sound = boatSound()) sound->update();
}

void RaceModule::simulateFeedback(const FrameTime& time, const Round&)
{
    raceNodes().stepSpeeds(time.nowMs);
}

void RaceModule::endOfRun() { stopBoatSound(); }

const RaceNodes& RaceModule::nodes() const { return raceNodes(); }

void RaceModule::colourModeChanged(int mode)
{
    colourMode_ = colourModeOf(mode);
    showColourMode(mode);
}

} // namespace kelvane
