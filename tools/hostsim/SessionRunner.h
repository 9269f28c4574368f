#pragma once
// Plays a session against a clock: executes instructions when they are
// due, generates trainee-like values while feeding, and hands every host
// message to an output (the link, a recording, or both).

#include <cstdint>
#include <random>
#include <vector>

#include "tools/hostsim/Session.h"

namespace kelvane::hostsim {

// One current-generation host message: code, count and payload words.
struct HostFrame {
    std::uint8_t code = 0;
    std::uint8_t count = 0;
    std::vector<std::uint32_t> words;
};

class SessionOutput {
public:
    virtual ~SessionOutput() = default;
    // `at` is the session time in seconds the message belongs to.
    virtual void frame(double at, const HostFrame& frame) = 0;
    // A command that only a recording can carry (name text).
    virtual void recordOnly(double at, std::uint8_t code, std::uint8_t value) = 0;
    // Bytes for the wire as they are (garbage for robustness tests); a recording has no use for them.
    virtual void rawBytes(double, const std::vector<std::uint8_t>&) {}
};

class SessionRunner {
public:
    SessionRunner(std::vector<Instruction> program, const SessionOptions& options, bool legacy, SessionOutput& out);

    // Plays everything due up to session time `now`. `gameReady`: the game
    // has said it is ready (or, in legacy mode, the link has been open long
    // enough). Returns false once the program has ended.
    bool advance(double now, bool gameReady);
    bool finished() const { return pc_ >= program_.size() && !feeding_; }
    // Session time of the next instruction (for sleeping until then).
    double clock() const { return clock_; }
    bool quitSent() const { return quitSent_; }
    bool inRound() const { return inRound_; }
    int roundsStarted() const { return roundsStarted_; }

    // Channel state, for tests.
    float value(int ch) const { return values_[ch]; }
    float threshold(int ch) const { return thresholds_[ch]; }
    int targetChannel() const { return colour_ == 1 ? 1 : 2; }

private:
    void execute(const Instruction& in, double at);
    void feedTick(double at);
    void sendFloats(double at, std::uint8_t code, const std::vector<float>& floats);
    void sendRound(double at, std::uint8_t value);
    float wander(int ch, double at);

    std::vector<Instruction> program_;
    SessionOptions options_;
    bool legacy_;
    SessionOutput& out_;
    std::size_t pc_ = 0;
    double clock_ = 0.0;  // session time the next instruction belongs to
    bool feeding_ = false;
    double feedUntil_ = 0.0;
    double nextValueAt_ = 0.0;
    double nextRewardAt_ = 0.0;
    double nextLegacyStartAt_ = 0.0;
    bool inRound_ = false;
    bool quitSent_ = false;
    int roundsStarted_ = 0;
    int colour_ = 0;
    float values_[8] = {};
    float thresholds_[8] = {16.f, 20.f, 20.f, 16.f, 10.f, 10.f, 10.f, 10.f};
    float drift_[8] = {};
    std::mt19937 random_;
};

constexpr std::uint8_t kRoundCode = 130;
constexpr double kLegacyStartRepeat = 2.0;

} // namespace kelvane::hostsim
