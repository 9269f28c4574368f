/*
 * Hashes a seed into a range; both draws advance the caller's counter even for a fixed range, so
 * fixing one range leaves later draws' seeds alone.
 */
#include "game/vegetation/TreeNoise.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvane {

float hashNoise(std::int32_t seed, float a, float b)
{
    // 32-bit wrap-around arithmetic, done unsigned so that it is defined.
    const std::uint32_t s = static_cast<std::uint32_t>(seed);
    const std::uint32_t x = s ^ (s << 13);
    const std::uint32_t h = (x * (x * x * 15731u + 789221u) + 1376312589u) & 0x7fffffffu;
    // h = 0 gives r = 1 and so b; h = 2^30 gives r = 0, the midpoint.
    const double r = 1.0 - h / 1073741824.0;
    return a + (b - a) * static_cast<float>((r + 1.0) / 2.0);
}

float draw(const ValueRangeF& range, std::int32_t& counter)
{
    const std::int32_t s = counter;
    counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
    return range.fixed ? range.min : hashNoise(s, range.min, range.max);
}

std::int32_t draw(const ValueRangeI& range, std::int32_t& counter)
{
    const std::int32_t s = counter;
    counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
    if (range.fixed) return range.min;
    // Rounds positive values to the nearest integer: 2.6 becomes 3.1, then 3.
    const double v = std::trunc(static_cast<double>(hashNoise(s, static_cast<float>(range.min), static_cast<float>(range.max))) + 0.5);
    // As a float, 2147483647 rounds up to 2^31, which the cast could not hold.
    return static_cast<std::int32_t>(std::clamp(v, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                                static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

} // namespace kelvane
