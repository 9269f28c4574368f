/*
 * Moves a round through its states: load a course, show the logo or wait, race, show results, load
 * again. advanceRound does no outside work itself; it returns flags that tell the caller what to
 * start, stop, draw or load, and the caller reports back through the CourseLoaded and
 * AfterCourseFrame phases. A fade links the steps: fadeTo starts it, runFade moves it, and a
 * fadeStep of 0 tells the waiting state that it is over. The request functions act on the one
 * shared Round, and effects that arise there wait in `pending` until takePendingEffects collects
 * them.
 */
#include "game/core/Round.h"

namespace kelvane {
namespace {

// On the logo or while waiting, the loaded course starts as it is and `courseIndex` is ignored. A
// running race is dropped for the asked course. In other states only the request is kept, for the
// end of a load or the wait to use up.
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

// A positive step darkens towards 255, a negative one clears towards 0. The target matters only on
// the way up, since runFade ends a falling fade at 0.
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
        // Black with no fade running, so the LoadCourse step that follows loads at once.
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
        // This state lasts one step, so its stop effects are given once; the fade then plays out
        // in LoadCourse.
        r.state = RoundState::LoadCourse;
        e.courseFrame = true;
        break;
    case RoundState::LoadCourse:
        // The old course is still drawn until the fade has ended.
        if (r.fadeStep != 0.f) {
            e.courseFrame = true;
            break;
        }
        e.stopTimer = true;
        // The state does not move on here: the load is asked for at each step until the caller
        // reports CourseLoaded.
        e.loadCourse = true;
        e.courseIndex = r.nextCourseIndex;
        break;
    case RoundState::RoundStart:
        e.startTimer = true;
        e.startFeeding = true;
        r.effectsMuted = false;
        e.playWake = true;
        e.roundStarted = true;
        // Clears the picture from black while the race is already running.
        fadeTo(r, -kFadeStep);
        r.roundScore = 0;
        r.state = RoundState::Racing;
        e.courseFrame = true;
        break;
    }
    return e;
}

// Picks the state after a load; a report in any other state is ignored. The order of the tests is
// the priority: the first load goes to the logo, then a waiting start wins over a wanted logo.
RoundEffects courseLoaded(Round& r)
{
    RoundEffects e;
    if (r.state != RoundState::LoadCourse) return e;
    if (!r.firstCourseLoaded) {
        r.firstCourseLoaded = true;
        r.state = RoundState::Logo;
        e.startFeeding = true;
        e.gameReady = true;
    } else if (r.startRequested) {
        r.startRequested = false;
        // Dropped as well, or the load after this round would end on the logo.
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
        // The fade that endRound began has finished. It stays at 0, so LoadCourse loads at its
        // next step without another fade.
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

} // namespace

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
    roundEnded |= o.roundEnded;
    // The index means something only together with a load, so effects without one must not
    // overwrite it.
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
    return *this;
}

// Created at the first call and shared by the request and query functions below, while
// advanceRound works on the Round it is given.
Round& round()
{
    static Round r;
    return r;
}

// `fadeStep` is the change per millisecond: 20 ms at 0.5 add 10. On reaching its end the value is
// clamped and the step set to 0, which LoadCourse and Results wait for.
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

// A field added to Round needs its line here, or its value carries over from one test to the next.
void Round::resetForTests()
{
    state = RoundState::Start;
    nextCourseIndex = -1;
    courseCount = 0;
    startRequested = false;
    effectsMuted = true;
    quit = false;
    fadeValue = 255.f;
    fadeStep = 0.f;
    fadeTarget = 255.f;
    roundScore = 0;
    roundsPlayed = 0;
    averageScore = 0.f;
    creditedPoints = 0;
    firstCourseLoaded = false;
    timerStoppedForMessage = false;
    logoAfterLoad = false;
    pending = RoundEffects{};
}

RoundEffects advanceRound(Round& r, const RoundInputs& in)
{
    switch (in.phase) {
    case RoundPhase::CourseLoaded: return courseLoaded(r);
    case RoundPhase::AfterCourseFrame: return afterCourseFrame(r);
    case RoundPhase::Step: break;
    }
    RoundEffects e;
    // Only the Step phase is held up by a message; the two reports above are handled even while
    // one is shown.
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
    // The states move in the same step that lifts the message, so the timer's restart is merged
    // with their effects.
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

// Brings each state to the logo with the scores cleared. A running race goes through NewCourse, so
// that its feeding and wake are stopped and the race is reported as abandoned.
void startLiveSession(Round& r)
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
    // A start left over from before would win over the logo in courseLoaded.
    r.startRequested = false;
    r.roundScore = 0;
    r.roundsPlayed = 0;
    r.averageScore = 0.f;
    r.creditedPoints = 0;
    // Set in `pending` because no step is running here to return it.
    r.pending.sessionCleared = true;
}

// Empties the store as it hands it over, so an effect is not carried out twice.
RoundEffects takePendingEffects(Round& r)
{
    RoundEffects e = r.pending;
    r.pending = RoundEffects{};
    return e;
}

void requestRoundStart(bool keepRace)
{
    Round& r = round();
    // With `keepRace` a start during a race does nothing; without it the race is given up for a
    // new course.
    if (keepRace && r.state == RoundState::Racing) return;
    startFrom(r, -1);
}

void requestCourse(int digit)
{
    Round& r = round();
    // With 3 courses the digits 0 to 2 name one, and anything else becomes -1, no particular
    // course.
    startFrom(r, digit >= 0 && digit < r.courseCount ? digit : -1);
}

void endRound()
{
    Round& r = round();
    // A second call finds Results and returns, so a score enters the average once.
    if (r.state != RoundState::Racing) return;
    r.pending.roundEnded = true;
    r.state = RoundState::Results;
    r.effectsMuted = true;
    fadeTo(r, kFadeStep);
    // Needs the count from before this round: 2 rounds averaging 10 and a score of 16 give (2 * 10
    // + 16) / 3 = 12.
    r.averageScore = (static_cast<float>(r.roundsPlayed) * r.averageScore + static_cast<float>(r.roundScore)) /
                     (static_cast<float>(r.roundsPlayed) + 1.f);
    r.roundsPlayed = static_cast<std::uint8_t>(r.roundsPlayed + 1);
    r.startRequested = false;
}

void demoGaveWayToHost() { startLiveSession(round()); }

void requestQuit() { round().quit = true; }
bool quitRequested() { return round().quit; }
bool isRacing() { return round().state == RoundState::Racing; }
bool effectsMuted() { return round().effectsMuted; }

} // namespace kelvane
