#pragma once
// The HUD as a course module: an empty nitro tank for every course, and the
// bars, tank and points drawn (and the boats fed) after the scene, under the
// fade, while the course shows and no results are up.

#include "game/core/CourseModule.h"

namespace kelvane {

class HUDOverlay;

class HudModule : public CourseModule {
public:
    explicit HudModule(HUDOverlay& hud) : hud_(hud) {}
    const char* name() const override { return "hud"; }
    void build(const CourseBuild& build) override;
    void draw(DrawLayer layer, const Round& round) override;

private:
    HUDOverlay& hud_;
};

} // namespace kelvane
