#pragma once
// Read-only views of the sound cache, for tests and diagnostics.

#include <cstdint>
#include <string>

namespace kelvane {

// Cache slot (= mixer channel) of the sound, or -1 when it is not cached.
int soundSlot(const std::string& name);
// How often the cached sound has been played; 0 when it is not cached.
std::uint32_t soundUseCount(const std::string& name);
// The sound's own volume 0..128, or -1 when it is not cached.
int soundChunkVolume(const std::string& name);
// The mixer volume 0..128 of `channel`, or -1 while the mixer is closed.
int soundChannelVolume(int channel);

} // namespace kelvane
