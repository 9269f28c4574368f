#pragma once
// The point counter in the target bar: the reward count the feeder sends,
// credited to the round's score as it rises, and where its text goes.

#include "game/hud/BarGeometry.h"

#include <cstdint>

namespace kelvane::hud {

// Adds what `counter` rose by since `lastPoints` to `roundScore` and
// remembers it. A counter that fell adds nothing, so a later rise only
// credits what lies above the lower value.
void creditPoints(std::uint32_t counter, std::uint32_t& lastPoints, std::uint32_t& roundScore);

// The text is centred across the whole screen and vertically in the part of
// the target bar below its markers' tops; the shadow sits 2 pixels lower right.
PixelRect pointTextBox(int screenWidth, const PixelRect& targetBar);
PixelRect pointShadowBox(int screenWidth, const PixelRect& targetBar);

} // namespace kelvane::hud
