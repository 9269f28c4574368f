#pragma once
// Round state and scores: what the host link, the keys, the HUD and the
// results screen share with the main loop. Main thread only, except the quit
// flag, which the course loader thread also reads.

#include <atomic>
#include <cstdint>
#include <functional>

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

    // Scene and sound work of a round end that the main loop owns (camera
    // hand-over to the results pan, fading the sound channels).
    std::function<void()> onEndRound;

    // Advances the fade by `ms` milliseconds of timer time.
    void runFade(std::uint32_t ms);
    void resetForTests();
};

Round& round();

void requestRoundStart(bool keepRace);
// The digit keys: like requestRoundStart(false), choosing course `digit`.
void requestCourse(int digit);
void endRound();
void requestQuit();
bool quitRequested();
bool isRacing();
bool effectsMuted();

// Sound is allowed when the `sound` setting is on and effects are not muted.
void setSoundSetting(bool on);
bool soundSetting();
bool soundAllowed();

} // namespace kelvane
