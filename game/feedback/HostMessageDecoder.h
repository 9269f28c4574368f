#pragma once
// Turns one host message record (code, count, 2 unused bytes, then 32-bit
// little-endian words) into commands for the feeder's command handler and
// the few effects that bypass it. Both protocol generations; engine-free.

#include <array>
#include <cstddef>
#include <cstdint>

namespace kelvane {

constexpr int kHostChannels = 8;
constexpr float kInitialChannelThreshold = 5.0f;

// The last threshold float received per host channel. Before any has
// arrived each is 5.0, which lets that channel's values through.
using ChannelThresholds = std::array<float, kHostChannels>;
constexpr ChannelThresholds initialChannelThresholds()
{
    ChannelThresholds t{};
    for (float& x : t) x = kInitialChannelThreshold;
    return t;
}

// The legacy byte scale of a channel float: clamp(trunc(f x 6.3), 0, 255).
std::uint8_t channelByte(float f);

class HostMessageSink {
public:
    virtual ~HostMessageSink() = default;
    virtual void command(std::uint16_t command) = 0;  // code x 256 + byte
    virtual void windowOrder(bool topmost) = 0;
    virtual void masterVolume(float volume) = 0;
    virtual void soundVolume(const char* sound, float volume) = 0;
    virtual void nitroLimit(float seconds) = 0;
};

// A volume list (codes 176..183) is read up to this many entries; a longer
// list's rest is not.
constexpr int kMaxVolumeEntries = 8;
// The volume slot that is the master volume (entry 8 of a list from 176).
constexpr int kMasterVolumeSlot = 8;

// Entries of a current-generation volume list beyond the first
// kMaxVolumeEntries; 0 for any other message.
int unreadVolumeEntries(const std::uint8_t* record, std::size_t size, bool legacy);

// Whether the message can change nothing but channel values and thresholds
// (codes 160..175, in either generation).
bool carriesChannelsOnly(const std::uint8_t* record, std::size_t size);

// `record` holds `size` bytes; words beyond it are absent, never read. An
// effect whose float is absent is dropped. `channelThreshold` is updated here.
void decodeHostMessage(const std::uint8_t* record, std::size_t size, bool legacy,
                       ChannelThresholds& channelThreshold, HostMessageSink& sink);

} // namespace kelvane
