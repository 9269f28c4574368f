/*
 * Credits the rises of a running counter to a score and places the counter's text and its shadow.
 */
#include "game/hud/PointCounter.h"

namespace kelvane::hud {

void creditPoints(std::uint32_t counter, std::uint32_t& lastPoints, std::uint32_t& roundScore)
{
    if (counter > lastPoints) roundScore += counter - lastPoints;
    // Stored after a fall too: from 0, counts 10, 4, 6 credit 10, 0, 2.
    lastPoints = counter;
}

PixelRect pointTextBox(int screenWidth, const PixelRect& targetBar)
{
    return {0, targetBar.top + 25, screenWidth, targetBar.bottom};
}

PixelRect pointShadowBox(int screenWidth, const PixelRect& targetBar)
{
    return {2, targetBar.top + 27, screenWidth + 2, targetBar.bottom + 2};
}

} // namespace kelvane::hud
