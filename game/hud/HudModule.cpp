/*
 * Passes a course build on to the HUD as a reset, and gates the HUD's per-frame call by draw
 * layer, round state and fade value.
 */
#include "game/hud/HudModule.h"

#include "game/hud/HUDOverlay.h"

namespace kelvane {

void HudModule::build(const CourseBuild&) { hud_.resetForNewCourse(); }

void HudModule::draw(DrawLayer layer, const Round& round)
{
    if (layer == DrawLayer::UnderFade && round.state != RoundState::Results && round.fadeValue < 255.f) hud_.update();
}

} // namespace kelvane
