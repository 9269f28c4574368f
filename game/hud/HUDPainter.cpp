#include "game/hud/HUDPainter.h"

#include "game/engine/EngineContext.h"
#include "game/engine/FontFiles.h"

namespace kelvane {
namespace {

irr::core::recti toRect(const hud::PixelRect& r) { return {r.left, r.top, r.right, r.bottom}; }

class DriverPainter : public HUDPainter {
public:
    void drawPicture(irr::video::ITexture* texture, int x, int y, int width, int height) override
    {
        irr::video::IVideoDriver* driver = engine().driver();
        if (!driver || !texture) return;
        driver->draw2DImage(texture, {x, y}, {0, 0, width, height}, nullptr, irr::video::SColor(255, 255, 255, 255),
                            true);
    }

    void drawGradient(const hud::PixelRect& rect, irr::video::SColor top, irr::video::SColor bottom) override
    {
        irr::video::IVideoDriver* driver = engine().driver();
        if (!driver) return;
        driver->draw2DRectangle(toRect(rect), top, top, bottom, bottom);
    }

    void drawText(irr::gui::IGUIFont* font, const wchar_t* text, const hud::PixelRect& box,
                  irr::video::SColor colour) override
    {
        if (font) font->draw(text, toRect(box), colour, true, true);
    }
};

} // namespace

std::unique_ptr<HUDPainter> createDriverPainter() { return std::make_unique<DriverPainter>(); }

HUDResources HUDResources::fromEngine()
{
    HUDResources r;
    r.texture = [](const irr::io::path& name) -> irr::video::ITexture* {
        irr::video::IVideoDriver* driver = engine().driver();
        return driver ? driver->getTexture(name) : nullptr;
    };
    r.font = [](const irr::io::path& name) -> irr::gui::IGUIFont* {
        return loadFont(engine().device(), name);
    };
    r.painter = createDriverPainter();
    return r;
}

} // namespace kelvane
