#pragma once
// The game's random numbers: 0..32767, state kept per thread, a thread that
// never seeds starts as if seeded with 1 (so course loads repeat exactly).

#include <cstdint>

namespace kelvane {

constexpr int kRandomMax = 32767;

void randomSeed(std::uint32_t seed);
int randomNumber();                     // 0..kRandomMax
float randomFloat(float a, float b);    // a + r / 32767 * (b - a)
int randomBelow(int n);                 // r modulo n; n must be > 0
std::uint32_t nextPowerOfTwo(std::uint32_t n);

} // namespace kelvane
