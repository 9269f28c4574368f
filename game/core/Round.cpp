#include "core/Round.h"

namespace kelvane {
namespace {
bool soundOn = true;

void startFrom(RoundState from, int courseIndex)
{
    Round& r = round();
    if (from == RoundState::Logo || from == RoundState::WaitForStart) {
        r.state = RoundState::RoundStart;
    } else if (from == RoundState::Racing) {
        r.nextCourseIndex = courseIndex;
        r.state = RoundState::NewCourse;
        r.roundScore = 0;
        r.startRequested = true;
    } else {
        r.startRequested = true;
    }
}
} // namespace

Round& round()
{
    static Round r;
    return r;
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
    onEndRound = nullptr;
}

void requestRoundStart(bool keepRace)
{
    if (keepRace && round().state == RoundState::Racing) return;
    startFrom(round().state, -1);
}

void requestCourse(int digit)
{
    Round& r = round();
    startFrom(r.state, digit >= 0 && digit < r.courseCount ? digit : -1);
}

void endRound()
{
    Round& r = round();
    if (r.state != RoundState::Racing) return;
    if (r.onEndRound) r.onEndRound();
    r.state = RoundState::Results;
    r.effectsMuted = true;
    r.fadeTarget = 255.f;
    r.fadeStep = kFadeStep;
    r.averageScore = (static_cast<float>(r.roundsPlayed) * r.averageScore + static_cast<float>(r.roundScore)) /
                     (static_cast<float>(r.roundsPlayed) + 1.f);
    r.roundsPlayed = static_cast<std::uint8_t>(r.roundsPlayed + 1);
    r.startRequested = false;
}

void requestQuit() { round().quit = true; }
bool quitRequested() { return round().quit; }
bool isRacing() { return round().state == RoundState::Racing; }
bool effectsMuted() { return round().effectsMuted; }

void setSoundSetting(bool on) { soundOn = on; }
bool soundSetting() { return soundOn; }
bool soundAllowed() { return soundOn && !round().effectsMuted; }

} // namespace kelvane
