/*
 * Turns a program of instructions into host messages stamped with session time. The caller repeats
 * advance with the current time; it passes what is due to execute and returns at the first
 * instruction still in the future. A feed holds the program in place while feedTick makes values
 * and advance adds rewards, and its end then becomes the clock for the next instruction. The
 * reward test reads values_ and thresholds_, so whatever sends a value or threshold must store it
 * there too.
 */
#include "tools/hostsim/SessionRunner.h"

#include <cmath>
#include <cstring>

namespace kelvane::hostsim {
namespace {

std::uint32_t bitsOf(float f)
{
    // Copies the bit pattern, where a cast would convert the number: 1.0f gives 0x3F800000.
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

constexpr double kTwoPi = 6.283185307179586;

} // namespace

SessionRunner::SessionRunner(std::vector<Instruction> program, const SessionOptions& options, bool legacy,
                             SessionOutput& out)
    : program_(std::move(program)), options_(options), legacy_(legacy), out_(out), random_(options.seed)
{
    for (int ch = 0; ch < 8; ++ch) values_[ch] = thresholds_[ch];
}

void SessionRunner::sendFloats(double at, std::uint8_t code, const std::vector<float>& floats)
{
    HostFrame f;
    f.code = code;
    f.count = static_cast<std::uint8_t>(floats.size());
    for (float v : floats) f.words.push_back(bitsOf(v));
    out_.frame(at, f);
}

void SessionRunner::sendRound(double at, std::uint8_t value)
{
    HostFrame f;
    f.code = kRoundCode;
    f.count = value;
    out_.frame(at, f);
}

float SessionRunner::wander(int ch, double at)
{
    // Slow swings of a few periods plus a bounded random drift, around the threshold.
    std::normal_distribution<float> step(0.f, 0.02f);
    drift_[ch] = std::fmax(-0.25f, std::fmin(0.25f, drift_[ch] + step(random_)));
    const double period = 9.0 + 2.3 * ch;
    // The sines add at most 0.4 and the drift at most 0.25 either way, so the factor stays within
    // 0.35 to 1.65: a threshold of 20 gives values from 7 to 33.
    const double swing = 0.3 * std::sin(kTwoPi * at / period + ch) + 0.1 * std::sin(kTwoPi * at / 2.7 + 2 * ch);
    return thresholds_[ch] * static_cast<float>(1.0 + swing + drift_[ch]);
}

void SessionRunner::feedTick(double at)
{
    std::vector<float> v(4);
    for (int ch = 0; ch < 4; ++ch) {
        float x = wander(ch, at);
        // wander has already run for this channel, which keeps drift_ moving. With drift_ within
        // 0.25 either way, High gives 1.3375 to 1.4625 times the threshold and Low 0.5375 to
        // 0.6625, so a positive threshold is not crossed.
        if (ch == targetChannel() && options_.target != TargetMode::Wander) {
            const float level = options_.target == TargetMode::High ? 1.4f : 0.6f;
            x = thresholds_[ch] * (level + 0.25f * drift_[ch]);
        }
        values_[ch] = v[ch] = std::fmax(0.f, x);
    }
    sendFloats(at, 160, v);
}

void SessionRunner::execute(const Instruction& in, double at)
{
    switch (in.op) {
    case Op::Name:
        out_.recordOnly(at, 128, 0);
        // A zero in the name becomes '?', so the one sent after the loop is the only zero among
        // the text bytes.
        for (unsigned char c : in.text) out_.recordOnly(at, 0, c == 0 ? '?' : c);
        out_.recordOnly(at, 0, 0);
        out_.recordOnly(at, 128, 48);
        break;
    case Op::Colour:
        colour_ = in.n;
        sendRound(at, in.n == 1 ? 9 : 10);
        break;
    case Op::Threshold:
        thresholds_[in.ch] = in.f;
        sendFloats(at, static_cast<std::uint8_t>(168 + in.ch), {in.f});
        break;
    case Op::Thresholds:
        for (std::size_t i = 0; i < in.floats.size() && i < 8; ++i) thresholds_[i] = in.floats[i];
        sendFloats(at, 168, in.floats);
        break;
    case Op::Value:
        values_[in.ch] = in.f;
        sendFloats(at, static_cast<std::uint8_t>(160 + in.ch), {in.f});
        break;
    case Op::Values:
        for (std::size_t i = 0; i < in.floats.size() && i < 8; ++i) values_[i] = in.floats[i];
        sendFloats(at, 160, in.floats);
        break;
    case Op::Reward:
        for (int i = 0; i < in.n; ++i) out_.frame(at, HostFrame{145, 0, {}});
        break;
    case Op::Start:
        inRound_ = true;
        ++roundsStarted_;
        nextLegacyStartAt_ = at + kLegacyStartRepeat;
        sendRound(at, 1);
        break;
    case Op::End:
        inRound_ = false;
        sendRound(at, 2);
        break;
    case Op::Quit:
        inRound_ = false;
        quitSent_ = true;
        sendRound(at, 7);
        break;
    case Op::Nitro: sendFloats(at, 223, {0.f, in.f}); break;
    case Op::Volume:
        if (in.text == "master") sendFloats(at, 184, {in.f});
        else sendFloats(at, in.text == "motor" ? 178 : 179, {in.f});
        break;
    case Op::Raw: out_.frame(at, HostFrame{static_cast<std::uint8_t>(in.n), static_cast<std::uint8_t>(in.ch), in.words}); break;
    case Op::Junk: {
        std::vector<std::uint8_t> junk(static_cast<std::size_t>(in.n));
        // About one byte in four is the sync byte. The generator is shared with wander, so junk
        // also changes the values that follow for the same seed.
        for (auto& b : junk) b = static_cast<std::uint8_t>(random_() % 4 == 0 ? 0xA5 : random_());
        out_.rawBytes(at, junk);
        break;
    }
    case Op::Cut: {
        // A reward frame's first half: sync, kind and code, then nothing.
        out_.rawBytes(at, {0xA5, 0x4B, 0x01, 145});
        break;
    }
    // Counts from the due time, not from the time of the call, so late calls add no delay.
    case Op::Wait: clock_ = at + in.f; break;
    case Op::Feed:
        feeding_ = true;
        feedUntil_ = at + in.f;
        nextValueAt_ = at;
        nextRewardAt_ = at + options_.rewardInterval;
        break;
    case Op::WaitReady: break;  // handled by advance
    }
}

bool SessionRunner::advance(double now, bool gameReady)
{
    for (;;) {
        if (feeding_) {
            const double step = 1.0 / options_.valueRate;
            // Catches up on missed ticks, each with its own due time. The end is excluded: at 20
            // per second, a one second feed from 10 runs from 10.00 to about 10.95.
            while (nextValueAt_ <= now && nextValueAt_ < feedUntil_) {
                const double at = nextValueAt_;
                feedTick(at);
                // The schedule moves on whether or not a reward was earned. With values once a
                // second and an interval of 0.5, one tick can carry two rewards.
                while (nextRewardAt_ <= at) {
                    if (values_[targetChannel()] > thresholds_[targetChannel()]) out_.frame(at, HostFrame{145, 0, {}});
                    nextRewardAt_ += options_.rewardInterval;
                }
                nextValueAt_ += step;
            }
            // A legacy game never says it is ready, so a start that reached
            // it while it was still loading would be lost: repeat it.
            while (legacy_ && inRound_ && nextLegacyStartAt_ <= now && nextLegacyStartAt_ < feedUntil_) {
                sendRound(nextLegacyStartAt_, 1);
                nextLegacyStartAt_ += kLegacyStartRepeat;
            }
            if (now < feedUntil_) return true;
            feeding_ = false;
            clock_ = feedUntil_;
        }
        if (now < clock_) return true;
        if (pc_ >= program_.size()) return false;
        const Instruction& in = program_[pc_];
        if (in.op == Op::WaitReady) {
            if (!gameReady) return true;
            // Later waits count from the moment the game was ready: with the clock at 0 and ready
            // seen at 7.3, a one second wait ends at 8.3.
            clock_ = std::fmax(clock_, now);
            ++pc_;
            continue;
        }
        ++pc_;
        execute(in, clock_);
    }
}

} // namespace kelvane::hostsim
