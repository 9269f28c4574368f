#pragma once
// Deterministic value noise: the same seed gives the same textures, terrain
// and sounds on every machine and every build.

#include <cstdint>

namespace kelvane::assetgen {

// Hash of integer lattice coordinates to 0..1.
float latticeValue(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t seed);

// Smooth value noise in 0..1. A non-zero period makes it tile in x and y
// with that many lattice cells (for seamless textures).
float valueNoise2(float x, float y, std::uint32_t seed, int period = 0);
float valueNoise3(float x, float y, float z, std::uint32_t seed);

// Sum of octaves, each twice the frequency and `gain` times the amplitude of
// the previous; normalised to 0..1.
float fractal2(float x, float y, std::uint32_t seed, int octaves, float gain = 0.5f, int period = 0);
float fractal3(float x, float y, float z, std::uint32_t seed, int octaves, float gain = 0.5f);

} // namespace kelvane::assetgen
