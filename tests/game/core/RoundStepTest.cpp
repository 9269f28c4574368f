/*
 * Puts a round into a chosen state, advances it by single calls and compares the new state, the
 * fade, the flags and the effects handed out. Effects come back in two ways: advanceRound returns
 * those of its step, while endRound and startLiveSession leave theirs in the round until
 * takePendingEffects collects them. The commands that take no round work on the one shared by the
 * process, so tests that use them reset it first; the others work on a local Round. Most
 * expectations are rows of tables, with the effects written as one string of words.
 */
#include "game/core/Round.h"

#include <gtest/gtest.h>

#include <string>

using namespace kelvane;

namespace {

// The effects that are set, by name, in the order the shell carries them out.
std::string named(const RoundEffects& e)
{
    std::string s;
    // Unset flags add nothing, not even a blank, so a step without effects gives the empty string
    // and set ones are parted by single blanks.
    auto add = [&s](bool on, const char* name) {
        if (!on) return;
        if (!s.empty()) s += ' ';
        s += name;
    };
    // The order of these calls fixes the order of the words in each expected string. An effect
    // that is not listed here would go unseen by the comparisons, so a new flag needs its own
    // line.
    add(e.announceNewCourse, "announce");
    add(e.stopTimer, "stopTimer");
    add(e.startTimer, "startTimer");
    add(e.stopFeeding, "stopFeeding");
    add(e.startFeeding, "startFeeding");
    add(e.stopWake, "stopWake");
    add(e.playWake, "playWake");
    add(e.courseAbandoned, "abandoned");
    add(e.roundStarted, "started");
    add(e.roundEnded, "ended");
    add(e.loadCourse, "load");
    add(e.smallLoadingPicture, "small");
    add(e.gameReady, "ready");
    add(e.showLogo, "logo");
    add(e.courseFrame, "frame");
    add(e.drawResults, "results");
    add(e.sessionCleared, "cleared");
    return s;
}

// A positive step fades towards 255, which is black, and a negative one back to the picture.
constexpr float kUp = kFadeStep;
constexpr float kDown = -kFadeStep;

TEST(RoundStep, EveryTransitionOfTheStateMachine)
{
    using S = RoundState;
    using P = RoundPhase;
    // One row is a starting situation, a single advanceRound call in the given phase and what must
    // hold after it. The two trailing members have defaults, so only rows about a digit key or a
    // message spell them out.
    struct Case {
        const char* what;
        S from;
        P phase;
        bool firstLoaded;
        bool startRequested;
        float fadeStep;
        S to;
        const char* effects;
        float fadeStepAfter;
        bool mutedAfter;
        bool startRequestedAfter;
        int digitBefore = -1;  // a digit key's course choice before the step
        bool messageBefore = false;  // a message came and went in the frames before
    };
    // The rows follow a course change through. NewCourse starts the fade and moves to LoadCourse,
    // which merely draws frames while fadeStep is not zero and asks for the load once it is.
    // CourseLoaded then leads to the logo after the first load, and later to RoundStart or
    // WaitForStart depending on startRequested. The request is used up on the way to RoundStart,
    // but the first load leaves it standing for the logo.
    const Case cases[] = {
        {"start", S::Start, P::Step, false, false, kDown, S::LoadCourse, "", 0.f, true, false},
        {"logo", S::Logo, P::Step, true, false, 0.f, S::Logo, "logo", 0.f, true, false},
        {"racing", S::Racing, P::Step, true, false, 0.f, S::Racing, "frame", 0.f, false, false},
        {"results", S::Results, P::Step, true, false, kUp, S::Results, "frame", kUp, true, false},
        {"waiting", S::WaitForStart, P::Step, true, false, 0.f, S::WaitForStart, "frame", 0.f, true, false},
        {"new course", S::NewCourse, P::Step, true, true, 0.f, S::LoadCourse,
         "announce stopFeeding stopWake abandoned frame", kUp, true, true},
        {"load while fading", S::LoadCourse, P::Step, true, true, kUp, S::LoadCourse, "frame", kUp, true, true},
        {"load", S::LoadCourse, P::Step, true, false, 0.f, S::LoadCourse, "stopTimer load", 0.f, true, false},
        {"first load done", S::LoadCourse, P::CourseLoaded, false, true, 0.f, S::Logo, "startFeeding ready", 0.f,
         true, true},
        {"first load done, a digit pressed during it", S::LoadCourse, P::CourseLoaded, false, false, 0.f, S::Logo,
         "startFeeding ready", 0.f, true, true, 1},
        {"load done, start asked", S::LoadCourse, P::CourseLoaded, true, true, 0.f, S::RoundStart, "", 0.f, true,
         false},
        {"load done, no start", S::LoadCourse, P::CourseLoaded, true, false, 0.f, S::WaitForStart, "", 0.f, true,
         false},
        {"round start", S::RoundStart, P::Step, true, false, 0.f, S::Racing,
         "startTimer startFeeding playWake started frame", kDown, false, false},
        {"results fading", S::Results, P::AfterCourseFrame, true, false, kUp, S::Results, "results", kUp, true,
         false},
        {"results faded", S::Results, P::AfterCourseFrame, true, false, 0.f, S::LoadCourse, "small", 0.f, true,
         false},
        {"wait, start asked", S::WaitForStart, P::AfterCourseFrame, true, true, 0.f, S::RoundStart, "", 0.f, true,
         false},
        {"wait", S::WaitForStart, P::AfterCourseFrame, true, false, 0.f, S::WaitForStart, "results", 0.f, true,
         false},
        {"racing after its frame", S::Racing, P::AfterCourseFrame, true, false, 0.f, S::Racing, "", 0.f, false,
         false},
        // The timer runs again after a message only where it ran before it.
        {"racing, a message gone", S::Racing, P::Step, true, false, 0.f, S::Racing, "startTimer frame", 0.f, false,
         false, -1, true},
        {"results, a message gone", S::Results, P::Step, true, false, kUp, S::Results, "startTimer frame", kUp, true,
         false, -1, true},
        {"logo, a message gone", S::Logo, P::Step, true, false, 0.f, S::Logo, "logo", 0.f, true, false, -1, true},
        {"waiting, a message gone", S::WaitForStart, P::Step, true, false, 0.f, S::WaitForStart, "frame", 0.f, true,
         false, -1, true},
        {"round start, a message gone", S::RoundStart, P::Step, true, false, 0.f, S::Racing,
         "startTimer startFeeding playWake started frame", kDown, false, false, -1, true},
    };
    for (const Case& c : cases) {
        Round& r = round();  // the commands act on the process's round
        // The rows share one object, so each has to start from a clean one or it would inherit
        // what the row before left behind.
        r.resetForTests();
        r.state = c.from;
        r.firstCourseLoaded = c.firstLoaded;
        r.startRequested = c.startRequested;
        r.fadeStep = c.fadeStep;
        // Sound starts out muted everywhere but in Racing. Measured against that, only the round
        // start rows end differently, unmuted.
        r.effectsMuted = c.from != S::Racing;
        // Nonzero starting values, so that the score's return to 0, the index passed on with a
        // load and its reset to -1 can be told from fields that were never touched.
        r.roundScore = 5;
        r.nextCourseIndex = 2;
        r.courseCount = 3;
        // The command works on the shared round and has to come after the fields are set, or the
        // assignment to startRequested above would wipe out what it did. Zero is a possible
        // choice, which is why -1 stands for no digit.
        if (c.digitBefore >= 0) requestCourse(c.digitBefore);
        // One frame with a message showing stops the timer and leaves the state alone. The step
        // below is then the first without the message, and its row tells whether the timer is
        // started again.
        if (c.messageBefore) {
            EXPECT_EQ(named(advanceRound(r, RoundInputs{P::Step, true})), "stopTimer") << c.what;
            EXPECT_EQ(r.state, c.from) << c.what;
        }
        const RoundEffects e = advanceRound(r, RoundInputs{c.phase, false});
        EXPECT_EQ(r.state, c.to) << c.what;
        EXPECT_EQ(named(e), c.effects) << c.what;
        EXPECT_FLOAT_EQ(r.fadeStep, c.fadeStepAfter) << c.what;
        EXPECT_EQ(r.effectsMuted, c.mutedAfter) << c.what;
        EXPECT_EQ(r.startRequested, c.startRequestedAfter) << c.what;
        // The load carries the index that was waiting in nextCourseIndex, here the 2 set above.
        if (e.loadCourse) {
            EXPECT_EQ(e.courseIndex, 2) << c.what;
        }
        // The start leaves the screen fully black and no particular course chosen, whatever index
        // was there before.
        if (c.from == S::Start) {
            EXPECT_EQ(r.fadeValue, 255.f);
            EXPECT_EQ(r.nextCourseIndex, -1);
        }
        // The 5 points set above must be gone when the new round begins, not when the old one
        // ended.
        if (c.from == S::RoundStart) {
            EXPECT_EQ(r.roundScore, 0u);
        }
    }
}

TEST(RoundStep, AMessageFreezesTheStatesAndHoldsTheTimerOnce)
{
    Round r;
    r.state = RoundState::RoundStart;
    // The first frame of the message stops the timer; the second has nothing left to stop.
    // RoundStart waits meanwhile, although it normally passes in a single step.
    EXPECT_EQ(named(advanceRound(r, {RoundPhase::Step, true})), "stopTimer");
    EXPECT_EQ(named(advanceRound(r, {RoundPhase::Step, true})), "");
    EXPECT_EQ(r.state, RoundState::RoundStart);
    // The message gone: the timer runs again and the state moves in the same frame.
    EXPECT_EQ(named(advanceRound(r, {RoundPhase::Step, false})),
              "startTimer startFeeding playWake started frame");
    EXPECT_EQ(r.state, RoundState::Racing);
    // The restart of the timer is handed out once as well: the next frame of the race has only its
    // picture to draw.
    EXPECT_EQ(named(advanceRound(r, {RoundPhase::Step, false})), "frame");
}

TEST(RoundStep, ARoundEndLeavesItsEffectsForTheShell)
{
    // endRound and requestRoundStart take no round, so this test has to work on the shared one.
    Round& r = round();
    r.resetForTests();
    r.state = RoundState::Racing;
    endRound();
    // Taking the effects also empties them. The second call shows that the shell cannot carry out
    // the same round end twice.
    EXPECT_EQ(named(takePendingEffects(r)), "ended");
    EXPECT_EQ(named(takePendingEffects(r)), "");
    requestRoundStart(false);  // in Results: only remembered
    EXPECT_EQ(named(takePendingEffects(r)), "");
    EXPECT_TRUE(r.startRequested);
    // The shared round outlives this test, so it is left as new for whichever test runs next.
    r.resetForTests();
}

} // namespace

namespace {

// Where the host finds the demo's round, what becomes of it, and where the
// next course load ends: nothing of the demo's rounds is left.
TEST(RoundStep, TheHostTakingOverFromADemoStartsAFreshSessionOnTheLogo)
{
    using S = RoundState;
    // The last member says whether the takeover must ask for the logo after the next load. The
    // first load needs no such request, since it ends on the logo by itself.
    struct Case {
        const char* what;
        S from;
        bool firstLoaded;
        S to;
        bool logoAfterLoad;
    };
    // The logo, a round about to start and the wait for a start have their course loaded and go
    // straight to the logo. Racing has to give its course up through NewCourse first, and Results
    // skips what is left of its fade and loads.
    const Case cases[] = {
        {"first load", S::LoadCourse, false, S::LoadCourse, false},
        {"logo", S::Logo, true, S::Logo, false},
        {"round about to start", S::RoundStart, true, S::Logo, false},
        {"racing: given up", S::Racing, true, S::NewCourse, true},
        {"new course", S::NewCourse, true, S::NewCourse, true},
        {"results: black at once", S::Results, true, S::LoadCourse, true},
        {"next course loading", S::LoadCourse, true, S::LoadCourse, true},
        {"waiting for a start", S::WaitForStart, true, S::Logo, false},
    };
    for (const Case& c : cases) {
        Round r;
        r.state = c.from;
        r.firstCourseLoaded = c.firstLoaded;
        r.startRequested = true;  // the demo's own digit or start command
        r.nextCourseIndex = 2;
        // Every figure of the session starts nonzero, so a value the takeover forgets to clear
        // shows up below.
        r.roundScore = 7;
        r.roundsPlayed = 3;
        r.averageScore = 9.f;
        r.creditedPoints = 40;
        r.fadeValue = 100.f;
        // Only Results is caught in the middle of a fade, at 100 of 255. The takeover must jump to
        // 255 with the step at zero, because LoadCourse asks for no load while a fade is running.
        r.fadeStep = c.from == S::Results ? kUp : 0.f;
        startLiveSession(r);
        if (c.from == S::Results) {
            EXPECT_EQ(r.fadeValue, 255.f);
            EXPECT_EQ(r.fadeStep, 0.f);
        }
        EXPECT_EQ(r.state, c.to) << c.what;
        EXPECT_EQ(r.logoAfterLoad, c.logoAfterLoad) << c.what;
        EXPECT_FALSE(r.startRequested) << c.what;
        EXPECT_EQ(r.roundScore, 0u) << c.what;
        EXPECT_EQ(r.roundsPlayed, 0u) << c.what;
        EXPECT_EQ(r.averageScore, 0.f) << c.what;
        EXPECT_EQ(r.creditedPoints, 0u) << c.what;
        EXPECT_EQ(named(takePendingEffects(r)), "cleared") << c.what;  // the rest is the state's own
        if (c.from != S::Logo && c.from != S::WaitForStart && c.from != S::RoundStart) {
            EXPECT_EQ(r.nextCourseIndex, -1) << c.what << ": a random course, not the demo's digit";
        }

        // However the course load comes about, it ends on the logo with the
        // host's commands read, as the first load does.
        if (c.to == S::Logo) continue;
        // The load is set up by hand with the fade at rest, so the rows that ended in NewCourse
        // need not be stepped through their fade first.
        r.state = S::LoadCourse;
        r.fadeStep = 0.f;
        const RoundEffects loaded = advanceRound(r, {RoundPhase::CourseLoaded, false});
        EXPECT_EQ(r.state, S::Logo) << c.what;
        EXPECT_TRUE(loaded.startFeeding) << c.what;
        // The request for the logo counts for one load only. If it stayed set, the session's later
        // loads would end on the logo too.
        EXPECT_FALSE(r.logoAfterLoad) << c.what;
    }
}

TEST(RoundStep, AHostStartAfterTheTakeoverGoesStraightToTheRound)
{
    // The takeover from Results sets logoAfterLoad, so without a start this load would end on the
    // logo. The start request outranks it.
    Round r;
    r.state = RoundState::Results;
    r.firstCourseLoaded = true;
    startLiveSession(r);
    // This has to come after startLiveSession, which clears the request as a leftover of the demo.
    r.startRequested = true;  // the host's 130/1 during the fade
    r.state = RoundState::LoadCourse;
    advanceRound(r, {RoundPhase::CourseLoaded, false});
    EXPECT_EQ(r.state, RoundState::RoundStart);
    // The session's own next load waits for its start as ever.
    r.state = RoundState::LoadCourse;
    // Ending in WaitForStart shows two things: the start was used up by the first load, and the
    // wish for the logo did not survive it.
    advanceRound(r, {RoundPhase::CourseLoaded, false});
    EXPECT_EQ(r.state, RoundState::WaitForStart);
}

} // namespace
