#pragma once
// Node IDs and node type codes: four ASCII characters, first in the lowest byte.

#include <cstdint>

namespace kelvane {

constexpr std::int32_t fourCC(const char (&c)[5])
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned char>(c[0])) |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(c[1])) << 8 |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(c[2])) << 16 |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(c[3])) << 24);
}

static_assert(fourCC("GROU") == 1431261767, "first character in the lowest byte");

} // namespace kelvane
