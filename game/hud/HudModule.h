#pragma once
// The HUD as a course module: an empty nitro tank once every course has
// loaded, and the
// bars, tank and points stepped (the bars feeding the boats) once the
// frame's newest values are in, and drawn after the scene, under the fade,
// while the course shows and no results are up.

#include "game/core/CourseModule.h"

namespace kelvane {

class HUDOverlay;

class HudModule : public CourseModule {
public:
    explicit HudModule(HUDOverlay& hud) : hud_(hud) {}
    const char* name() const override { return "hud"; }
    void afterLoad() override;
    void simulateFeedback(const FrameTime& time, const Round& round) override;
    void draw(DrawLayer layer, const Round& round) override;

    // Under a results screen or a black screen the HUD neither steps nor draws.
    static bool shown(const Round& round);

private:
    HUDOverlay& hud_;
};

} // namespace kelvane
