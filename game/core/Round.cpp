#include "game/core/Round.h"

namespace kelvane {
namespace {

void startFrom(Round& r, int courseIndex)
{
    if (r.state == RoundState::Logo || r.state == RoundState::WaitForStart) {
        r.state = RoundState::RoundStart;
    } else if (r.state == RoundState::Racing) {
        r.nextCourseIndex = courseIndex;
        r.state = RoundState::NewCourse;
        r.roundScore = 0;
        r.startRequested = true;
    } else {
        r.startRequested = true;
    }
}

void fadeTo(Round& r, float step)
{
    r.fadeTarget = 255.f;
    r.fadeStep = step;
}

RoundEffects stateStep(Round& r)
{
    RoundEffects e;
    switch (r.state) {
    case RoundState::Start:
        r.nextCourseIndex = -1;
        r.effectsMuted = true;
        r.fadeStep = 0.f;
        r.fadeValue = 255.f;
        r.state = RoundState::LoadCourse;
        break;
    case RoundState::Logo:
        e.showLogo = true;
        break;
    case RoundState::Racing:
    case RoundState::Results:
    case RoundState::WaitForStart:
        e.courseFrame = true;
        break;
    case RoundState::NewCourse:
        e.announceNewCourse = true;
        e.stopFeeding = true;
        e.stopWake = true;
        e.courseAbandoned = true;
        r.effectsMuted = true;
        fadeTo(r, kFadeStep);
        r.state = RoundState::LoadCourse;
        e.courseFrame = true;
        break;
    case RoundState::LoadCourse:
        if (r.fadeStep != 0.f) {
            e.courseFrame = true;
            break;
        }
        e.stopTimer = true;
        e.loadCourse = true;
        e.courseIndex = r.nextCourseIndex;
        break;
    case RoundState::RoundStart:
        e.startTimer = true;
        e.startFeeding = true;
        r.effectsMuted = false;
        e.playWake = true;
        e.roundStarted = true;
        fadeTo(r, -kFadeStep);
        r.roundScore = 0;
        r.state = RoundState::Racing;
        e.courseFrame = true;
        break;
    }
    return e;
}

RoundEffects courseLoaded(Round& r, int course)
{
    RoundEffects e;
    if (r.state != RoundState::LoadCourse) return e;
    r.course = course;
    if (!r.firstCourseLoaded) {
        r.firstCourseLoaded = true;
        r.state = RoundState::Logo;
        e.startFeeding = true;
        e.gameReady = true;
    } else if (r.startRequested) {
        r.startRequested = false;
        r.logoAfterLoad = false;
        r.state = RoundState::RoundStart;
    } else if (r.logoAfterLoad) {
        r.logoAfterLoad = false;
        r.state = RoundState::Logo;
        e.startFeeding = true;  // a given-up race stopped it; the host's start must arrive
    } else {
        r.state = RoundState::WaitForStart;
    }
    return e;
}

RoundEffects afterCourseFrame(Round& r)
{
    RoundEffects e;
    if (r.state == RoundState::Results) {
        if (r.fadeStep == 0.f) {
            e.smallLoadingPicture = true;
            r.state = RoundState::LoadCourse;
        } else {
            e.drawResults = true;
        }
    } else if (r.state == RoundState::WaitForStart) {
        if (r.startRequested) {
            r.startRequested = false;
            r.state = RoundState::RoundStart;
        } else {
            e.drawResults = true;
        }
    }
    return e;
}

RoundEffects endRound(Round& r)
{
    RoundEffects e;
    if (r.state != RoundState::Racing) return e;
    e.roundEnded = true;
    r.state = RoundState::Results;
    r.effectsMuted = true;
    fadeTo(r, kFadeStep);
    r.averageScore = (static_cast<float>(r.roundsPlayed) * r.averageScore + static_cast<float>(r.roundScore)) /
                     (static_cast<float>(r.roundsPlayed) + 1.f);
    r.roundsPlayed = static_cast<std::uint8_t>(r.roundsPlayed + 1);
    r.startRequested = false;
    e.result = {r.roundScore, r.creditedPoints, r.averageScore, r.roundsPlayed, r.course};
    return e;
}

RoundEffects startLiveSession(Round& r)
{
    switch (r.state) {
    case RoundState::Start:
    case RoundState::Logo:
        break;
    case RoundState::RoundStart:  // not begun: its course is fresh
    case RoundState::WaitForStart:
        r.state = RoundState::Logo;
        break;
    case RoundState::Racing:
        r.nextCourseIndex = -1;
        r.state = RoundState::NewCourse;
        r.logoAfterLoad = true;
        break;
    case RoundState::Results:
        // The demo's results are not the session's to show: black at once,
        // and the next course loads.
        r.fadeValue = 255.f;
        r.fadeStep = 0.f;
        r.state = RoundState::LoadCourse;
        r.nextCourseIndex = -1;
        r.logoAfterLoad = true;
        break;
    case RoundState::NewCourse:
    case RoundState::LoadCourse:
        r.nextCourseIndex = -1;
        r.logoAfterLoad = true;
        break;
    }
    // The first load ends on the logo by itself.
    if (!r.firstCourseLoaded) r.logoAfterLoad = false;
    r.startRequested = false;
    r.roundScore = 0;
    r.roundsPlayed = 0;
    r.averageScore = 0.f;
    r.creditedPoints = 0;
    RoundEffects e;
    e.sessionCleared = true;
    return e;
}

RoundEffects applyCommand(Round& r, const RoundCommand& c)
{
    RoundEffects e;
    switch (c.kind) {
    case RoundCommand::StartKeepingRace:
        if (r.state != RoundState::Racing) startFrom(r, -1);
        break;
    case RoundCommand::Start: startFrom(r, -1); break;
    case RoundCommand::Course: startFrom(r, c.digit >= 0 && c.digit < r.courseCount ? c.digit : -1); break;
    case RoundCommand::End: e = endRound(r); break;
    case RoundCommand::Quit: e.quit = true; break;
    case RoundCommand::LiveSession: e = startLiveSession(r); break;
    }
    return e;
}

} // namespace

bool endsARace(const RoundCommand& c)
{
    return c.kind != RoundCommand::StartKeepingRace && c.kind != RoundCommand::Quit;
}

RoundEffects& RoundEffects::operator|=(const RoundEffects& o)
{
    announceNewCourse |= o.announceNewCourse;
    stopTimer |= o.stopTimer;
    startTimer |= o.startTimer;
    stopFeeding |= o.stopFeeding;
    startFeeding |= o.startFeeding;
    stopWake |= o.stopWake;
    playWake |= o.playWake;
    courseAbandoned |= o.courseAbandoned;
    roundStarted |= o.roundStarted;
    if (o.roundEnded) {
        roundEnded = true;
        result = o.result;
    }
    if (o.loadCourse) {
        loadCourse = true;
        courseIndex = o.courseIndex;
    }
    smallLoadingPicture |= o.smallLoadingPicture;
    gameReady |= o.gameReady;
    showLogo |= o.showLogo;
    courseFrame |= o.courseFrame;
    drawResults |= o.drawResults;
    sessionCleared |= o.sessionCleared;
    quit |= o.quit;
    return *this;
}

void Round::runFade(std::uint32_t ms)
{
    if (fadeStep == 0.f || ms < 1) return;
    fadeValue += static_cast<float>(ms) * fadeStep;
    if (fadeStep > 0.f && fadeValue >= fadeTarget) {
        fadeValue = fadeTarget;
        fadeStep = 0.f;
    } else if (fadeStep < 0.f && fadeValue <= 0.f) {
        fadeValue = 0.f;
        fadeStep = 0.f;
    }
}

RoundEffects applyCommands(Round& r, const std::vector<RoundCommand>& commands)
{
    RoundEffects e;
    for (const RoundCommand& c : commands) e |= applyCommand(r, c);
    return e;
}

RoundEffects advanceRound(Round& r, const RoundInputs& in)
{
    RoundEffects e = applyCommands(r, in.commands);
    switch (in.phase) {
    case RoundPhase::CourseLoaded: return e |= courseLoaded(r, in.loadedCourse);
    case RoundPhase::AfterCourseFrame: return e |= afterCourseFrame(r);
    case RoundPhase::Step: break;
    }
    if (in.messageShown) {
        // The timer stands still under a message and the states do not move.
        if (!r.timerStoppedForMessage) {
            r.timerStoppedForMessage = true;
            e.stopTimer = true;
        }
        return e;
    }
    if (r.timerStoppedForMessage) {
        // Only where it ran before the message: on the logo or while the
        // next course waits, running on would bring the waited time into
        // the next round.
        r.timerStoppedForMessage = false;
        e.startTimer = timerRunsIn(r.state);
    }
    e |= stateStep(r);
    return e;
}

bool timerRunsIn(RoundState state)
{
    switch (state) {
    case RoundState::Racing:
    case RoundState::NewCourse:
    case RoundState::Results:
    case RoundState::LoadCourse:  // the fade before the load; the load stops it
        return true;
    case RoundState::Start:
    case RoundState::Logo:
    case RoundState::RoundStart:  // its step starts the timer itself
    case RoundState::WaitForStart:
        return false;
    }
    return false;
}

} // namespace kelvane
