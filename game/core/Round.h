#pragma once
// Round state and scores, and every transition of the round state machine:
// the frame's step `advanceRound`, a pure function of the round and the
// frame's inputs (the host's commands and the keys among them) whose side
// effects the shell carries out. Main thread only.

#include <cstdint>
#include <vector>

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

// What a round came to, for the results and whoever else hears of its end.
struct RoundResult {
    std::uint32_t score = 0;         // the round's points
    std::uint32_t points = 0;        // the host's point counter as far as it was credited
    float averageScore = 0.f;        // over the rounds played, this one included
    std::uint8_t roundsPlayed = 0;   // this round's number (wraps from 255 to 0)
    int course = -1;                 // the catalogue entry it was raced on
};

// A host command or a key, as the round hears it.
struct RoundCommand {
    enum Kind {
        Start,              // the host's start: a race under way is given up for a new course
        StartKeepingRace,   // the host's start that leaves a race under way alone
        End,                // the host's round end
        Course,             // a digit key: like Start, on course `digit`
        Quit,               // the host's quit
        // The live host has taken over from a demo: the demo's round is
        // given up and its rounds and points are forgotten; the game waits
        // on the logo for the host's start, as after the first load.
        LiveSession,
    };
    Kind kind = Start;
    int digit = -1;  // of Course
};

// Whether `command` ends or gives up a race under way: what the link's own
// step needs to know between commands.
bool endsARace(const RoundCommand& command);

// Where the host link and the keys leave their commands for the next round
// step. Main thread only.
class RoundCommandQueue {
public:
    void push(const RoundCommand& command) { commands_.push_back(command); }
    std::vector<RoundCommand> take()
    {
        std::vector<RoundCommand> taken;
        taken.swap(commands_);
        return taken;
    }

private:
    std::vector<RoundCommand> commands_;
};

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
    RoundResult result;              // of roundEnded
    bool loadCourse = false;         // blocks; then the step is run again with `courseLoaded`
    int courseIndex = -1;            // of loadCourse; -1 a random course
    bool smallLoadingPicture = false;
    bool gameReady = false;          // the host link hears that the first course is there
    bool showLogo = false;
    bool courseFrame = false;        // the scene, HUD and fade are drawn this pass
    bool drawResults = false;        // over the fade, after the course frame
    bool sessionCleared = false;     // the results forget the rounds played so far
    bool quit = false;               // the host asked the game to end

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
    // The host's commands and the keys since the previous step, in the order
    // they came; they act before the phase's step, also under a message.
    std::vector<RoundCommand> commands = {};
    int loadedCourse = -1;  // of CourseLoaded: the catalogue entry that loaded
};

struct Round {
    RoundState state = RoundState::Start;
    int nextCourseIndex = -1;  // -1: a random course
    int courseCount = 0;       // size of the catalogue, for the digit keys
    bool startRequested = false;
    bool effectsMuted = true;
    int course = -1;  // the catalogue entry loaded last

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

    // Advances the fade by `ms` milliseconds of timer time.
    void runFade(std::uint32_t ms);
    bool racing() const { return state == RoundState::Racing; }
};

// One step of the state machine: the inputs' commands in order, then the
// phase's step; the caller carries out the effects.
RoundEffects advanceRound(Round& round, const RoundInputs& inputs);
// The commands alone, as the step applies them.
RoundEffects applyCommands(Round& round, const std::vector<RoundCommand>& commands);
// Whether the engine timer runs in `state`: from the round's start until
// the next course load, so that the race, its animators and the fade stand
// still on the logo and while the next course waits for its start.
bool timerRunsIn(RoundState state);

} // namespace kelvane
