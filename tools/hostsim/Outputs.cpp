/*
 * Carries a session's messages to the host link or into a playback recording. The recorder, and
 * the link in legacy mode, first run a frame through the game's own decoder by way of commandsOf
 * and use the two-byte commands that come out. The recorder turns session time into slots: put
 * fills the slots before its time and then queues the command. finish has to run before write, or
 * commands still waiting are missing from the file.
 */
#include "tools/hostsim/Outputs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/link/CommLink.h"

namespace kelvane::hostsim {
namespace {

// Collects the byte commands the game's decoder makes of a message.
struct CommandList : HostMessageSink {
    std::vector<std::uint16_t> commands;
    void command(std::uint16_t c) override { commands.push_back(c); }
    // A window order reaches the sink as a flag, so it is turned back into a command here: code
    // 130 with value 64 for topmost, 65 otherwise.
    void windowOrder(bool topmost) override { commands.push_back(static_cast<std::uint16_t>(130 * 256 + (topmost ? 64 : 65))); }
    void masterVolume(float) override {}
    void soundVolume(const char*, float) override {}
    void nitroLimit(float) override {}
};

// The thresholds are the caller's and are passed by reference, so whatever the decoder changes in
// them holds for that caller's next frame.
std::vector<std::uint16_t> commandsOf(const HostFrame& frame, ChannelThresholds& thresholds)
{
    const std::vector<std::uint8_t> record = hostRecord(frame);
    CommandList list;
    decodeHostMessage(record.data(), record.size(), false, thresholds, list);
    return list.commands;
}

} // namespace

// Four header bytes, then each word with its lowest byte first: 1.0f, 0x3F800000, becomes 00 00 80
// 3F.
std::vector<std::uint8_t> hostRecord(const HostFrame& frame)
{
    std::vector<std::uint8_t> r = {frame.code, frame.count, 0, 0};
    for (std::uint32_t w : frame.words)
        for (int b = 0; b < 4; ++b) r.push_back(static_cast<std::uint8_t>(w >> (8 * b)));
    return r;
}

void LinkOutput::frame(double, const HostFrame& frame)
{
    if (!legacy_) {
        std::vector<std::uint8_t> payload = hostRecord(frame);
        // CommSendFrame gets code and count as arguments of their own, so the four header bytes
        // are cut off.
        payload.erase(payload.begin(), payload.begin() + 4);
        if (CommSendFrame(link_, frame.code, frame.count, payload.data(), payload.size()) != 0) ++failures_;
        return;
    }
    // One frame may become several commands or none; each failed send counts by itself.
    for (std::uint16_t c : commandsOf(frame, thresholds_))
        if (CommSendFrame(link_, static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c & 0xFF), nullptr, 0) != 0)
            ++failures_;
}

void LinkOutput::rawBytes(double, const std::vector<std::uint8_t>& bytes)
{
    if (CommSendRaw(link_, bytes.data(), bytes.size()) != 0) ++failures_;
}

// Two bytes fill one slot, so nextSlot_ stays at half the size of bytes_. Values of codes 160 to
// 163 are remembered as filler for fillTo.
void Recorder::emit(std::uint8_t code, std::uint8_t value)
{
    bytes_.push_back(code);
    bytes_.push_back(value);
    ++nextSlot_;
    if (code >= 160 && code <= 163) {
        latestValue_[code - 160] = value;
        haveValue_[code - 160] = true;
    }
}

void Recorder::fillTo(std::size_t slot)
{
    while (nextSlot_ < slot) {
        if (!queue_.empty()) {
            const std::uint16_t c = queue_.front();
            queue_.erase(queue_.begin());
            emit(static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c & 0xFF));
            continue;
        }
        std::uint8_t code = 129, value = 0;  // 129: a command without effect
        // The search starts after the channel used last, so the fillers take turns: with values
        // for channels 0 and 2 alone they run 0, 2, 0, 2.
        for (unsigned i = 0; i < 4; ++i) {
            const unsigned ch = (fillerTurn_ + i) % 4;
            if (haveValue_[ch]) {
                code = static_cast<std::uint8_t>(160 + ch);
                value = latestValue_[ch];
                fillerTurn_ = ch + 1;
                break;
            }
        }
        emit(code, value);
    }
}

void Recorder::put(double at, std::uint8_t code, std::uint8_t value)
{
    // Slots before this moment are filled first, or the new command could land in one that is
    // already past. At 40 per second, 1.26 s gives slot 50, so slots 0 to 49 are filled.
    fillTo(static_cast<std::size_t>(std::floor(std::fmax(0.0, at) * rate_)));
    const auto command = static_cast<std::uint16_t>(code * 256 + value);
    // The newer command takes over the waiting one's place in the queue, so at most one command of
    // each of these codes waits.
    if (code >= 160 && code <= 171) {
        for (std::uint16_t& waiting : queue_)
            if ((waiting >> 8) == code) {
                waiting = command;
                return;
            }
    }
    queue_.push_back(command);
}

void Recorder::frame(double at, const HostFrame& frame)
{
    for (std::uint16_t c : commandsOf(frame, thresholds_)) {
        const auto code = static_cast<std::uint8_t>(c >> 8), value = static_cast<std::uint8_t>(c & 0xFF);
        if (code == 130 && (value == 7 || value == 64 || value == 65)) continue;
        put(at, code, value);
    }
}

void Recorder::recordOnly(double at, std::uint8_t code, std::uint8_t value) { put(at, code, value); }

void Recorder::finish(double end)
{
    // Runs on past `end` if needed to empty the queue: at slot 100 with 5 commands waiting and an
    // end of 2 s (slot 80), it fills up to slot 105.
    fillTo(std::max(nextSlot_ + queue_.size(), static_cast<std::size_t>(std::floor(std::fmax(0.0, end) * rate_))));
}

bool Recorder::write(const std::string& path) const
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes_.data(), 1, bytes_.size(), f) == bytes_.size();
    // fclose comes first so that the file is closed even after a short write; it also reports data
    // that could not be flushed.
    return std::fclose(f) == 0 && ok;
}

} // namespace kelvane::hostsim
