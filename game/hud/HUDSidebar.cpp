/*
 * Places a side bar at its screen edge and paints it. The constructor loads the pictures before
 * the layout, which needs the middle picture's size and leaves an empty rectangle when a picture
 * or the screen is missing.
 */
#include "game/hud/HUDSidebar.h"


namespace kelvane {

HUDSidebar::HUDSidebar(const std::string& colour, Side side, const HUDResources& resources)
    : HUDBar(hud::BarKind::Side, resources), side_(side)
{
    loadPictures(colour, {"_top.png", "_middle.png", "_bottom.png"});
    layout();
}

void HUDSidebar::layout()
{
    if (!picturesOk_ || !resources_.screen) {
        rect_ = {};
        return;
    }
    const irr::core::dimension2du screen = resources_.screenSize();
    rect_ = hud::sidebarLayout(static_cast<int>(screen.Width), static_cast<int>(screen.Height), side_,
                               pictureSizes().middle);
}

void HUDSidebar::draw() const
{
    if (!picturesOk_) return;
    hud::sidebarFrame(rect_, ratio_, pictureSizes(), frame_);
    paint(frame_);
}

} // namespace kelvane
