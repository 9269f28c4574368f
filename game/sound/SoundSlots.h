#pragma once
// The bookkeeping of the sound cache, apart from the mixer: which slot holds
// which sound, and which slot a new sound takes.

#include <array>
#include <cstdint>
#include <string>

struct Mix_Chunk;

namespace kelvane {

// Sound names match when they differ only in the case of A to Z.
bool sameSoundName(const std::string& a, const std::string& b);

struct SoundSlot {
    std::string name;            // as the caller first passed it
    Mix_Chunk* chunk = nullptr;  // owned by the cache; none for an empty slot
    std::uint32_t uses = 0;      // times played
};

class SoundSlots {
public:
    static constexpr int kCount = 32;

    // The slot holding a decoded sound of that name, or -1.
    int find(const std::string& name) const;
    // The slot a new sound takes: lowest use count plus one for a held sound,
    // lowest index among equals, so empty slots go first and a sound that was
    // only preloaded goes before one that has played.
    int choose() const;

    SoundSlot& operator[](int i) { return slots_[static_cast<std::size_t>(i)]; }
    const SoundSlot& operator[](int i) const { return slots_[static_cast<std::size_t>(i)]; }

private:
    std::array<SoundSlot, kCount> slots_;
};

} // namespace kelvane
