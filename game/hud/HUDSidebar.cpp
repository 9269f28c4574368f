#include "game/hud/HUDSidebar.h"

#include "game/engine/EngineContext.h"

namespace kelvane {

HUDSidebar::HUDSidebar(const std::string& colour, Side side, const HUDResources& resources)
    : HUDBar(hud::BarKind::Side, resources), side_(side)
{
    loadPictures(colour, {"_top.png", "_middle.png", "_bottom.png"});
    layout();
}

void HUDSidebar::layout()
{
    irr::video::IVideoDriver* driver = engine().driver();
    if (!picturesOk_ || !driver) {
        rect_ = {};
        return;
    }
    const irr::core::dimension2du screen = driver->getScreenSize();
    rect_ = hud::sidebarLayout(static_cast<int>(screen.Width), static_cast<int>(screen.Height), side_,
                               pictureSizes().middle);
}

void HUDSidebar::update(float seconds)
{
    // The client is fed whatever the pictures: it drives a boat.
    const float ratio = stepReading(seconds);
    if (!picturesOk_) return;
    hud::sidebarFrame(rect_, ratio, pictureSizes(), frame_);
    draw(frame_);
}

} // namespace kelvane
