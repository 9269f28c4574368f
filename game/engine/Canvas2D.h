#pragma once
// The few 2D drawing calls of the results screen, so the same drawing code
// runs through the engine's driver in a course frame and through raw GL
// under the loading picture, when the loader thread owns the driver.
// Bitmap text is drawn glyph by glyph from the font's sprite bank.

#include <irrlicht.h>

#include <memory>
#include <vector>

namespace kelvane {

class Canvas2D {
public:
    virtual ~Canvas2D() = default;
    // The `source` part of `texture` at `at`, tinted by `colour`, with alpha.
    virtual void drawImage(irr::video::ITexture* texture, const irr::core::recti& source,
                           const irr::core::position2di& at, irr::video::SColor colour) = 0;
    virtual void drawLine(const irr::core::position2di& from, const irr::core::position2di& to,
                          irr::video::SColor colour) = 0;
};

// Draws through `driver` (none: draws nothing).
std::unique_ptr<Canvas2D> createDriverCanvas(irr::video::IVideoDriver* driver);

// `text` with its top-left corner at `at` (no centring), as the engine's
// bitmap font draws it. Nothing for a font that is not a bitmap font.
void drawBitmapText(Canvas2D& canvas, irr::gui::IGUIFont* font, const wchar_t* text,
                    const irr::core::position2di& at, irr::video::SColor colour);
// The textures the font draws its glyphs from.
std::vector<irr::video::ITexture*> fontTextures(irr::gui::IGUIFont* font);

// What is drawn under the small loading picture after a round (the
// results): during a load the main thread may draw only through the canvas
// the loading screen hands it, with the textures it asked for mirrored.
class LoadingOverlay {
public:
    virtual ~LoadingOverlay() = default;
    // Main thread, before the loader thread starts: every texture the
    // drawing will use.
    virtual std::vector<irr::video::ITexture*> texturesForLoading() = 0;
    // Each loading pass; `frameSeconds` since the previous pass.
    virtual void drawUnderLoadingPicture(Canvas2D& canvas, float frameSeconds) = 0;
};

} // namespace kelvane
