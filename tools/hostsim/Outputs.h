#pragma once
// Where a session's messages go: the host link (either generation), a
// playback recording of the commands they become in the game, or both.

#include <cstdint>
#include <string>
#include <vector>

#include "game/feedback/HostMessageDecoder.h"
#include "tools/hostsim/SessionRunner.h"

namespace kelvane {
struct CommLink;
}

namespace kelvane::hostsim {

// Sends each message over the link. In legacy mode a float message goes out
// as the byte commands the game would make of it; effects that the legacy
// generation cannot carry (volumes, nitro limit) are dropped.
class LinkOutput : public SessionOutput {
public:
    LinkOutput(CommLink* link, bool legacy) : link_(link), legacy_(legacy) {}
    void frame(double at, const HostFrame& frame) override;
    void recordOnly(double, std::uint8_t, std::uint8_t) override {}
    void rawBytes(double at, const std::vector<std::uint8_t>& bytes) override;
    int sendFailures() const { return failures_; }

private:
    CommLink* link_;
    bool legacy_;
    ChannelThresholds thresholds_ = initialChannelThresholds();
    int failures_ = 0;
};

// Writes the session as a playback file: one two-byte command per frame
// slot (40 per second by default, the game's default frame rate), so that a
// replay keeps the session's timing. Commands wait in a queue for free
// slots, where a newer value or threshold of a channel replaces one still
// waiting (the game would show only the newer one anyway); slots with
// nothing to say repeat the latest channel value. The quit command is left
// out, so a replay runs on.
class Recorder : public SessionOutput {
public:
    explicit Recorder(double recordsPerSecond = 40.0) : rate_(recordsPerSecond) {}
    void frame(double at, const HostFrame& frame) override;
    void recordOnly(double at, std::uint8_t code, std::uint8_t value) override;
    // Pads up to session time `end`.
    void finish(double end);
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    bool write(const std::string& path) const;

private:
    void put(double at, std::uint8_t code, std::uint8_t value);
    // Emits queued commands (or filler) into every slot before `slot`.
    void fillTo(std::size_t slot);
    void emit(std::uint8_t code, std::uint8_t value);

    double rate_;
    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint16_t> queue_;
    std::size_t nextSlot_ = 0;
    std::uint8_t latestValue_[4] = {};
    bool haveValue_[4] = {};
    unsigned fillerTurn_ = 0;
    ChannelThresholds thresholds_ = initialChannelThresholds();
};

class TeeOutput : public SessionOutput {
public:
    TeeOutput(SessionOutput& a, SessionOutput& b) : a_(a), b_(b) {}
    void frame(double at, const HostFrame& f) override { a_.frame(at, f); b_.frame(at, f); }
    void recordOnly(double at, std::uint8_t c, std::uint8_t v) override { a_.recordOnly(at, c, v); b_.recordOnly(at, c, v); }
    void rawBytes(double at, const std::vector<std::uint8_t>& b) override { a_.rawBytes(at, b); b_.rawBytes(at, b); }

private:
    SessionOutput& a_;
    SessionOutput& b_;
};

// The game's view of a host frame as the record CommReceiveMessage gives it.
std::vector<std::uint8_t> hostRecord(const HostFrame& frame);

} // namespace kelvane::hostsim
