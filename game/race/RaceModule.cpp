/*
 * Ties one race's scene, ramps and engine sound to the game's round events. build sets up the
 * scene for a course, roundStarted creates the sound and the per-frame calls step speeds and mix;
 * the sound goes when the course is abandoned or the run ends, but not at the end of a round. The
 * scene's nodes hold only a plain pointer to the sound, so it has to be cleared or replaced along
 * with it.
 */
#include "game/race/RaceModule.h"

#include "game/race/BoatSound.h"
#include "game/race/SplineAnimator.h"

namespace kelvane {

RaceModule::RaceModule(const RaceContext& context, RaceHud* hud, BoatEffectsFactory effects, RampLook rampLook)
    : context_(context), hud_(hud), effects_(std::move(effects)), scene_(context.smgr, context.hold),
      ramps_(hud, context.sounds, std::move(rampLook), context.hold)
{
}

RaceModule::~RaceModule()
{
    scene_.forgetHud();
    scene_.nodes().reportTo(nullptr);
    ramps_.forgetHud();
    if (SplineAnimator* path = scene_.nodes().path()) path->setRampSite(nullptr);
}

void RaceModule::build(const CourseBuild& build)
{
    scene_.setup(build.startMs, hud_, effects_, colourMode_);
    // Null before the first round has started.
    scene_.nodes().reportTo(sound_.get());
    attachRoundPathAnimator(context_.smgr, build.startMs, context_.roundDurationSetting, &ramps_,
                            context_.hold);
    // The followers are placed once the path animator is attached.
    scene_.placeFollowers();
}

// A sound left from an earlier round goes first.
void RaceModule::roundStarted()
{
    // Resetting first destroys the old sound before the new one is constructed; plain assignment
    // would construct the new one while the old still existed.
    sound_.reset();
    sound_ = std::make_unique<BoatSound>(context_.sounds);
    scene_.nodes().reportTo(sound_.get());
}

void RaceModule::stopSound()
{
    // Detached before it is destroyed, so the nodes never report to a deleted sound.
    scene_.nodes().reportTo(nullptr);
    sound_.reset();
}

void RaceModule::roundEnded(const RoundResult&, const FrameTime& time) { scene_.endRace(time.nowMs); }
void RaceModule::courseAbandoned() { stopSound(); }

void RaceModule::simulate(const FrameTime&)
{
    if (sound_) sound_->update();
}

void RaceModule::simulateFeedback(const FrameTime& time, const Round&)
{
    scene_.nodes().stepSpeeds(time.nowMs);
}

void RaceModule::endOfRun() { stopSound(); }

const RaceNodes& RaceModule::nodes() const { return scene_.nodes(); }

void RaceModule::colourModeChanged(int mode)
{
    // Kept as well as shown, so that the next build sets up its scene in the same mode.
    colourMode_ = colourModeOf(mode);
    scene_.showColourMode(mode);
}

} // namespace kelvane
