#pragma once

#include "game/hud/HUDSidebar.h"

namespace kelvane {

// The bar along the bottom between the side bars; it grows outwards from
// the centre and warns while the value is below its threshold.
class HUDTargetBar : public HUDBar {
public:
    // `colour` 1 is blue, anything else green.
    HUDTargetBar(const HUDSidebar& left, const HUDSidebar& right, int colour, const HUDResources& resources);

    void update(float seconds) override;
    void layout() override;
    // Loads the pictures of the other colour, keeping the layout (a bar that
    // has none yet is laid out now).
    void setColour(int flag) override;

    int colour() const { return colour_; }

private:
    const HUDSidebar& left_;
    const HUDSidebar& right_;
    int colour_ = 0;
};

} // namespace kelvane
