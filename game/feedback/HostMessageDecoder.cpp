/*
 * Reads a host record by its first byte and turns it into calls on the sink. Legacy records and
 * codes below 160 are a code and a byte; later codes carry channel lists, volume lists or single
 * floats in the words after the four-byte head. Channel thresholds live with the caller and pass
 * from one record to the next, because they decide whether later values are forwarded.
 */
#include "game/feedback/HostMessageDecoder.h"

#include <cstring>

namespace kelvane {
namespace {

constexpr std::uint8_t kRoundCode = 130;
constexpr std::uint8_t kTopmost = 64;
constexpr std::uint8_t kBottom = 65;
constexpr std::uint8_t kMaskedFormCount = 16;

class Words {
public:
    Words(const std::uint8_t* record, std::size_t size) : record_(record), size_(size) {}
    bool word(std::size_t i, std::uint32_t& out) const
    {
        // Word 0 starts after the four head bytes, so word 1 is bytes 8 to 11 and needs a record
        // of at least 12 bytes.
        const std::size_t at = 4 + 4 * i;
        if (at + 4 > size_) return false;
        out = static_cast<std::uint32_t>(record_[at]) | (static_cast<std::uint32_t>(record_[at + 1]) << 8) |
              (static_cast<std::uint32_t>(record_[at + 2]) << 16) | (static_cast<std::uint32_t>(record_[at + 3]) << 24);
        return true;
    }
    bool floatAt(std::size_t i, float& out) const
    {
        std::uint32_t bits;
        if (!word(i, bits)) return false;
        std::memcpy(&out, &bits, 4);
        return true;
    }

private:
    const std::uint8_t* record_;
    std::size_t size_;
};

std::uint16_t makeCommand(unsigned code, unsigned byte) { return static_cast<std::uint16_t>(code * 256 + byte); }

void byteCommand(std::uint8_t code, std::uint8_t byte, HostMessageSink& sink)
{
    if (code < 129 || code > 174) return;
    if (code == kRoundCode && byte == kTopmost) sink.windowOrder(true);
    else if (code == kRoundCode && byte == kBottom) sink.windowOrder(false);
    else sink.command(makeCommand(code, byte));
}

// Codes from 168 are thresholds and the ones before are values. Only the first four channels of
// each kind become commands (160..163 and 168..171); higher thresholds are just stored. A stored
// threshold of exactly 0 holds back that channel's values.
void channelEntry(unsigned code, int channel, float f, ChannelThresholds& threshold, HostMessageSink& sink)
{
    // Also ends a list at its own kind: code 160 with nine entries would otherwise reach code 168
    // and read a value as a threshold.
    if (channel >= kHostChannels) return;
    if (code >= 168) {
        threshold[static_cast<std::size_t>(channel)] = f;
        if (code <= 171) sink.command(makeCommand(code, channelByte(f)));
    } else if (threshold[static_cast<std::size_t>(channel)] != 0.f && code <= 163) {
        sink.command(makeCommand(code, channelByte(f)));
    }
}

void channels(std::uint8_t code, std::uint8_t count, const Words& words, ChannelThresholds& threshold,
              HostMessageSink& sink)
{
    const int first = code & 7;
    if (count <= kMaskedFormCount) {
        for (int i = 0; i < count; ++i) {
            float f;
            if (!words.floatAt(static_cast<std::size_t>(i), f)) return;
            channelEntry(code + static_cast<unsigned>(i), first + i, f, threshold, sink);
        }
        return;
    }
    // Above 16 the count means a masked list of count - 16 entries, at most eight. Each entry
    // keeps its own word whether or not its bit is set: count 20 with mask 5 reads words 1 and 3,
    // for entries 0 and 2.
    std::uint32_t mask;
    if (!words.word(0, mask)) return;
    const int entries = count - kMaskedFormCount < 8 ? count - kMaskedFormCount : 8;
    for (int i = 0; i < entries; ++i) {
        if (!(mask & (1u << i))) continue;
        float f;
        if (!words.floatAt(static_cast<std::size_t>(i) + 1, f)) return;
        channelEntry(code + static_cast<unsigned>(i), first + i, f, threshold, sink);
    }
}

void volumes(std::uint8_t code, std::uint8_t count, const Words& words, HostMessageSink& sink)
{
    for (int i = 0; i < count && i < kMaxVolumeEntries; ++i) {
        // The start code shifts the slot: code 178 with two entries fills slots 2 and 3, the motor
        // and wake sounds.
        const int k = code - 176 + i;
        if (k > 9) break;
        float f;
        if (!words.floatAt(static_cast<std::size_t>(i), f)) return;
        if (k == 2) sink.soundVolume("motor.ogg", f);
        else if (k == 3) sink.soundVolume("wake.ogg", f);
        else if (k == kMasterVolumeSlot) sink.masterVolume(f);
    }
}

} // namespace

std::uint8_t channelByte(float f)
{
    // A float of 5.0 gives 31.5 and so the byte 31. The range is checked before the cast, as
    // converting an out-of-range double to a byte is undefined.
    const double scaled = static_cast<double>(f) * 6.3;
    if (!(scaled > 0.0)) return 0;  // also NaN
    if (scaled >= 255.0) return 255;
    return static_cast<std::uint8_t>(scaled);
}

int unreadVolumeEntries(const std::uint8_t* record, std::size_t size, bool legacy)
{
    if (legacy || !record || size < 2 || record[0] < 176 || record[0] > 183) return 0;
    return record[1] > kMaxVolumeEntries ? record[1] - kMaxVolumeEntries : 0;
}

bool carriesChannelsOnly(const std::uint8_t* record, std::size_t size)
{
    return record && size >= 2 && record[0] >= 160 && record[0] <= 175;
}

void decodeHostMessage(const std::uint8_t* record, std::size_t size, bool legacy,
                       ChannelThresholds& channelThreshold, HostMessageSink& sink)
{
    if (!record || size < 2) return;
    const std::uint8_t code = record[0];
    const std::uint8_t count = record[1];
    if (legacy || code < 160) {
        byteCommand(code, count, sink);
        return;
    }
    const Words words(record, size);
    float f;
    if (code <= 175) channels(code, count, words, channelThreshold, sink);
    else if (code <= 183) volumes(code, count, words, sink);
    else if (code == 184 && words.floatAt(0, f)) sink.masterVolume(f);
    else if (code == 223 && words.floatAt(1, f)) sink.nitroLimit(f);
}

} // namespace kelvane
