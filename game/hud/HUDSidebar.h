#pragma once

#include "game/hud/HUDBar.h"

namespace kelvane {

// The purple bar at the left and the yellow bar at the right edge; the bar
// fills upwards and warns when the value reaches its threshold.
class HUDSidebar : public HUDBar {
public:
    enum Side { Left = 0, Right = 1 };

    HUDSidebar(const std::string& colour, Side side, const HUDResources& resources);

    void update(float seconds) override;
    void layout() override;

    Side side() const { return side_; }

private:
    Side side_;
};

} // namespace kelvane
