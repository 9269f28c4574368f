/*
 * Puts the HUD's drawing calls on the Irrlicht driver and gathers from the engine what the bars
 * need. fromEngine wraps the driver and the device in lookup functions, and copies of the
 * resulting HUDResources share one painter.
 */
#include "game/hud/HUDPainter.h"

#include "game/engine/EngineContext.h"
#include "game/engine/FontFiles.h"

namespace kelvane {
namespace {

irr::core::recti toRect(const hud::PixelRect& r) { return {r.left, r.top, r.right, r.bottom}; }

class DriverPainter : public HUDPainter {
public:
    explicit DriverPainter(irr::video::IVideoDriver* driver) : driver_(driver) {}

    void drawPicture(irr::video::ITexture* texture, int x, int y, int width, int height) override
    {
        if (!driver_ || !texture) return;
        // The source rectangle has the size asked for, so nothing is scaled: 64 x 32 of a 128 x
        // 128 texture shows its top-left part and leaves out the rest.
        driver_->draw2DImage(texture, {x, y}, {0, 0, width, height}, nullptr, irr::video::SColor(255, 255, 255, 255),
                            true);
    }

    void drawGradient(const hud::PixelRect& rect, irr::video::SColor top, irr::video::SColor bottom) override
    {
        if (!driver_) return;
        // Irrlicht takes the corners as upper left, upper right, lower left, lower right; equal
        // colours within a row make the gradient vertical.
        driver_->draw2DRectangle(toRect(rect), top, top, bottom, bottom);
    }

    void drawText(irr::gui::IGUIFont* font, const wchar_t* text, const hud::PixelRect& box,
                  irr::video::SColor colour) override
    {
        if (font) font->draw(text, toRect(box), colour, true, true);
    }

private:
    irr::video::IVideoDriver* driver_;
};

} // namespace

std::unique_ptr<HUDPainter> createDriverPainter(irr::video::IVideoDriver* driver)
{
    return std::make_unique<DriverPainter>(driver);
}

HUDResources HUDResources::fromEngine(const EngineContext& engine)
{
    HUDResources r;
    // The lambdas copy the driver and device pointers, not the reference to `engine`, so they hold
    // nothing local to this function.
    r.texture = [driver = engine.driver()](const irr::io::path& name) -> irr::video::ITexture* {
        return driver ? driver->getTexture(name) : nullptr;
    };
    r.font = [device = engine.device()](const irr::io::path& name) -> irr::gui::IGUIFont* {
        return loadFont(device, name);
    };
    r.painter = createDriverPainter(engine.driver());
    r.screen = engine.driver();
    return r;
}

irr::core::dimension2du HUDResources::screenSize() const
{
    return screen ? screen->getScreenSize() : irr::core::dimension2du(0, 0);
}

} // namespace kelvane
