#pragma once
// A host session: the instructions the simulator plays to the game, parsed
// from a script file or built as the default session (thresholds, rounds of
// wandering trainee values with rewards, pauses, a quit).

#include <cstdint>
#include <string>
#include <vector>

namespace kelvane::hostsim {

enum class Op {
    Name,        // text: trainee name (recordings only; the live link has no name text)
    Colour,      // n: 0 green, 1 blue
    Threshold,   // ch, f
    Thresholds,  // floats: channels 0.. in one message
    Value,       // ch, f
    Values,      // floats
    Reward,      // n ticks
    Start,
    End,
    Quit,
    Nitro,       // f seconds
    Volume,      // text: master, motor or wake; f
    Wait,        // f seconds
    WaitReady,   // until the game says it is ready
    Feed,        // f seconds of trainee-like values and rewards
    Raw,         // n: code, ch: count, words: payload words
    Junk,        // n bytes of garbage, sync bytes among them
    Cut,         // the first half of a frame, never completed
};

struct Instruction {
    Op op = Op::Wait;
    int ch = 0;
    int n = 1;
    float f = 0.f;
    std::vector<float> floats;
    std::vector<std::uint32_t> words;
    std::string text;
    int line = 0;
};

enum class TargetMode { Wander, High, Low };

struct SessionOptions {
    int rounds = 3;
    double roundSeconds = 90.0;
    double pauseSeconds = 8.0;
    double valueRate = 20.0;       // value messages per second while feeding
    double rewardInterval = 0.5;   // seconds between reward ticks while above threshold
    double startAfterReady = 1.0;  // seconds from the game's ready to the first start
    double legacyReadyDelay = 5.0; // legacy games never say ready: wait this long instead
    TargetMode target = TargetMode::Wander;
    std::uint32_t seed = 1;
    std::string traineeName = "Trainee";
};

// Parses a script; on error returns false with "line N: what" in `error`.
bool parseScript(const std::string& text, std::vector<Instruction>& out, std::string& error);
std::vector<Instruction> defaultSession(const SessionOptions& options);

bool parseTarget(const std::string& word, TargetMode& mode);

} // namespace kelvane::hostsim
