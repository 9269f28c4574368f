#pragma once
// The OSC bridge: what a neurofeedback program sends as OSC becomes host
// messages to the game. The address space is in docs/host-link.md.
//
// translateOsc maps one message to host frames; HostFrameQueue holds them
// until the game link can take them, keeping only the newest value,
// threshold and volume of each channel, so that a flood of messages costs
// bounded memory and the last value always gets through.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/hostsim/SessionRunner.h"

namespace kelvane::hostsim {

// One OSC argument: numbers of any OSC type as a double, strings as text.
struct OscArgument {
    char type = 0;  // the OSC type tag ('f', 'd', 'i', 'h', 's', 'S', 'T', 'F', ...)
    double number = 0;
    std::string text;
    bool isNumber() const;
};

enum class OscOutcome {
    Frames,     // understood; the frames are in `frames`
    Unknown,    // no such address
    Malformed,  // a known address with arguments it cannot take
};

struct OscTranslation {
    OscOutcome outcome = OscOutcome::Frames;
    std::vector<HostFrame> frames;
    std::string why;  // for Unknown and Malformed
    bool quit = false;  // the message asks the game to quit
};

OscTranslation translateOsc(const std::string& path, const std::vector<OscArgument>& args);

// Frames waiting for the game. Round, colour and quit commands keep their
// order (up to kMaxCommands; older ones are dropped beyond that); for each
// value, threshold and volume code only the newest frame waits; reward
// ticks are a count, let out kMaxRewardsPerTake at a time.
class HostFrameQueue {
public:
    static constexpr std::size_t kMaxCommands = 64;
    static constexpr unsigned kMaxRewardsPerTake = 50;
    static constexpr unsigned kMaxRewardsWaiting = 10000;

    void push(const HostFrame& frame);
    // A game has connected: it is told first the target colour and each
    // channel's threshold that the sender set before, even those passed on
    // to a game before it (a game that starts anew knows none of them, and
    // a sender sends them once).
    void gameConnected();
    // Everything due now, in an order the game reads right: commands first
    // (a colour switch decides which channel is the target), thresholds
    // before values (a zero threshold blocks a channel's values).
    std::vector<HostFrame> take();
    bool empty() const;
    std::size_t dropped() const { return dropped_; }

private:
    std::vector<HostFrame> greeting_;  // for a game that has just connected
    std::optional<HostFrame> colour_;
    std::array<std::optional<std::uint32_t>, 8> thresholds_{};  // each channel's newest, as the float's bits
    std::deque<HostFrame> commands_;
    std::map<std::uint16_t, HostFrame> latest_;  // by code << 8 | count
    unsigned rewards_ = 0;
    std::size_t dropped_ = 0;
};

} // namespace kelvane::hostsim
