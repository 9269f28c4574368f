#pragma once
// The HUD's few drawing calls, so the bars say what to draw and this thin
// layer puts it on the video driver (tests record the calls instead).

#include "game/hud/BarGeometry.h"

#include <irrlicht.h>

#include <functional>
#include <memory>

namespace kelvane {

class HUDPainter {
public:
    virtual ~HUDPainter() = default;
    // The texture's top-left width x height at (x, y), white, with its alpha.
    virtual void drawPicture(irr::video::ITexture* texture, int x, int y, int width, int height) = 0;
    // Opaque vertical gradient.
    virtual void drawGradient(const hud::PixelRect& rect, irr::video::SColor top, irr::video::SColor bottom) = 0;
    // Centred horizontally and vertically in `box`.
    virtual void drawText(irr::gui::IGUIFont* font, const wchar_t* text, const hud::PixelRect& box,
                          irr::video::SColor colour) = 0;
};

class EngineContext;

// Draws through `driver` (none: draws nothing).
std::unique_ptr<HUDPainter> createDriverPainter(irr::video::IVideoDriver* driver);

// Where the HUD gets its pictures, its font, its painter and the screen it
// lays itself out on.
struct HUDResources {
    std::function<irr::video::ITexture*(const irr::io::path&)> texture;
    std::function<irr::gui::IGUIFont*(const irr::io::path&)> font;
    std::shared_ptr<HUDPainter> painter;
    irr::video::IVideoDriver* screen = nullptr;  // whose screen size counts (none: an empty screen)

    // The engine's: the driver's texture cache and screen, the GUI
    // environment's fonts (`engine` outlives what is made with them).
    static HUDResources fromEngine(const EngineContext& engine);
    // The screen's size in pixels, 0 x 0 without one.
    irr::core::dimension2du screenSize() const;
};

} // namespace kelvane
