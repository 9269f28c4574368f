#pragma once
// The integer noise that turns a design's ranges into numbers: the same
// seed always gives the same number, on every machine.

#include "game/vegetation/TreeDesign.h"

#include <cstdint>

namespace kelvane {

// A number between a and b (b included) from the seed.
float hashNoise(std::int32_t seed, float a, float b);

// Each draw uses the counter's value and then advances it by one.
float draw(const ValueRangeF& range, std::int32_t& counter);
std::int32_t draw(const ValueRangeI& range, std::int32_t& counter);

} // namespace kelvane
