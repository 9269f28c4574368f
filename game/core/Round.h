#pragma once
// Round state and scores, and every transition of the round state machine:
// the commands of the host link and the keys, and the frame's step
// `advanceRound`, a pure function of the round and the frame's inputs whose
// side effects the shell carries out. Main thread only, except the quit flag,
// which the course loader thread also reads.

#include <atomic>
#include <cstdint>

namespace kelvane {

enum class RoundState {
    Start = 0,
    Logo = 1,          // title picture, before the first round
    Racing = 2,
    NewCourse = 3,     // a race given up for a new course: fade out, then load
    LoadCourse = 4,
    RoundStart = 5,
    Results = 6,       // results over the fading course
    WaitForStart = 7,  // next course loaded, waiting for the host's start
};

// Change of fadeValue per millisecond of engine timer time: 3 s for a full fade.
constexpr float kFadeStep = 0.085f;

// What a transition asks of the world outside the round, in the order the
// shell carries it out.
struct RoundEffects {
    bool announceNewCourse = false;  // log "Start new level."
    bool stopTimer = false;
    bool startTimer = false;
    bool stopFeeding = false;
    bool startFeeding = false;
    bool stopWake = false;           // "wake.ogg" fades out over 3 s, "motor.ogg" stops
    bool playWake = false;           // "wake.ogg" looped
    bool courseAbandoned = false;
    bool roundStarted = false;
    bool roundEnded = false;         // the race's scene work; every channel fades out over 1 s
    bool loadCourse = false;         // blocks; then the step is run again with `courseLoaded`
    int courseIndex = -1;            // of loadCourse; -1 a random course
    bool smallLoadingPicture = false;
    bool gameReady = false;          // the host link hears that the first course is there
    bool showLogo = false;
    bool courseFrame = false;        // the scene, HUD and fade are drawn this pass
    bool drawResults = false;        // over the fade, after the course frame
    bool sessionCleared = false;     // the results forget the rounds played so far

    RoundEffects& operator|=(const RoundEffects& o);
};

enum class RoundPhase {
    Step,              // the state step of a frame
    CourseLoaded,      // the load asked for by the step has returned
    AfterCourseFrame,  // the course frame has drawn and run the fade
};

struct RoundInputs {
    RoundPhase phase = RoundPhase::Step;
    bool messageShown = false;  // a full-screen message freezes the round
};

struct Round {
    RoundState state = RoundState::Start;
    int nextCourseIndex = -1;  // -1: a random course
    int courseCount = 0;       // size of the catalogue, for the digit keys
    bool startRequested = false;
    bool effectsMuted = true;
    std::atomic<bool> quit{false};

    float fadeValue = 255.f;  // alpha of the black overlay
    float fadeStep = 0.f;     // 0: no fade runs
    float fadeTarget = 255.f;

    std::uint32_t roundScore = 0;
    std::uint8_t roundsPlayed = 0;
    float averageScore = 0.f;
    // Of the host's point counter, what has already been added to a round's score.
    std::uint32_t creditedPoints = 0;

    bool firstCourseLoaded = false;
    bool timerStoppedForMessage = false;
    // The next load ends on the logo, as the first one does, unless a start comes first.
    bool logoAfterLoad = false;

    // Effects of the commands (a round end) that the shell has not carried out yet.
    RoundEffects pending;

    // Advances the fade by `ms` milliseconds of timer time.
    void runFade(std::uint32_t ms);
    void resetForTests();
};

Round& round();

// One step of the state machine; the caller carries out the effects.
RoundEffects advanceRound(Round& round, const RoundInputs& inputs);
// Whether the engine timer runs in `state`: from the round's start until
// the next course load, so that the race, its animators and the fade stand
// still on the logo and while the next course waits for its start.
bool timerRunsIn(RoundState state);
// The live host has taken over from a demo: the demo's round is given up and
// its rounds and points are forgotten; the game waits on the logo for the
// host's start, as after the first load.
void startLiveSession(Round& round);
// The effects the commands left since the last call.
RoundEffects takePendingEffects(Round& round);

void requestRoundStart(bool keepRace);
// The digit keys: like requestRoundStart(false), choosing course `digit`.
void requestCourse(int digit);
void endRound();
// startLiveSession on the process's round.
void demoGaveWayToHost();
void requestQuit();
bool quitRequested();
bool isRacing();
bool effectsMuted();

} // namespace kelvane
