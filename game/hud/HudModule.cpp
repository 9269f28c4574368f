#include "game/hud/HudModule.h"

#include "game/hud/HUDOverlay.h"

namespace kelvane {

void HudModule::afterLoad() { hud_.resetForNewCourse(); }

bool HudModule::shown(const Round& round) { return round.state != RoundState::Results && round.fadeValue < 255.f; }

void HudModule::simulateFeedback(const FrameTime& time, const Round& round)
{
    if (shown(round)) hud_.simulate(time.nowMs);
}

void HudModule::draw(DrawLayer layer, const Round& round)
{
    if (layer == DrawLayer::UnderFade && shown(round)) hud_.draw();
}

} // namespace kelvane
