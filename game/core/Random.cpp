/*
 * Steps a per-thread linear congruential state and shapes its output into integers and floats.
 */
#include "game/core/Random.h"

namespace kelvane {
namespace {
thread_local std::uint32_t state = 1;
}

void randomSeed(std::uint32_t seed) { state = seed; }

int randomNumber()
{
    // The portable C library generator: same sequence on every machine.
    state = state * 1103515245u + 12345u;
    // Takes bits 16 to 30 of the state.
    return static_cast<int>((state / 65536u) % 32768u);
}

float randomFloat(float a, float b)
{
    return a + static_cast<float>(randomNumber()) / static_cast<float>(kRandomMax) * (b - a);
}

int randomBelow(int n) { return n > 0 ? randomNumber() % n : 0; }

std::uint32_t nextPowerOfTwo(std::uint32_t n)
{
    // Gives 8 for 5 and 1 for 0; the cap stops the shift before it wraps to 0 and loops forever.
    std::uint32_t p = 1;
    while (p < n && p < 0x80000000u) p <<= 1;
    return p;
}

} // namespace kelvane
