#include "game/race/RaceModule.h"

#include "game/engine/EngineContext.h"
#include "game/race/BoatSound.h"
#include "game/race/RaceSetup.h"
#include "game/race/SplineAnimator.h"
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
    setupRace(engine().sceneManager(), hud_, effects_);
    attachRoundPathAnimator(engine().sceneManager(), build.startMs,
                            keys::roundDuration.readRaw(SettingsFile::instance(keys::kGameCfg)), &ramps_);
    placeFollowers();
}

void RaceModule::roundStarted() { startBoatSound(); }

void RaceModule::roundEnded()
{
    irr::ITimer* timer = engine().timer();
    endRaceScene(timer ? timer->getTime() : 0);
}
void RaceModule::courseAbandoned() { stopBoatSound(); }

void RaceModule::update(const FrameTime&)
{
    if (BoatSound* sound = boatSound()) sound->update();
}

void RaceModule::endOfRun() { stopBoatSound(); }

const RaceNodes& RaceModule::nodes() const { return raceNodes(); }

void RaceModule::showColourMode(int mode) { kelvane::showColourMode(mode); }

} // namespace kelvane
