#include "game/sound/SoundSlots.h"

namespace kelvane {
namespace {

// Only A to Z fold: names are file names, and other bytes (UTF-8) stay exact.
char foldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool sameSoundName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    return true;
}

int SoundSlots::find(const std::string& name) const
{
    for (int i = 0; i < kCount; ++i) {
        const SoundSlot& slot = (*this)[i];
        if (slot.chunk && sameSoundName(slot.name, name)) return i;
    }
    return -1;
}

int SoundSlots::choose() const
{
    int best = 0;
    std::uint64_t bestScore = UINT64_MAX;
    for (int i = 0; i < kCount; ++i) {
        const SoundSlot& slot = (*this)[i];
        // 64 bits: a use count at its 32-bit maximum must not wrap to the lowest score.
        const std::uint64_t score = std::uint64_t{slot.uses} + (slot.chunk ? 1 : 0);
        if (score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

} // namespace kelvane
