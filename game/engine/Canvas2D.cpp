/*
 * Draws images, lines and bitmap-font text in 2D. The text code takes glyph rectangles and
 * textures from the font's sprite bank and hands them to whichever canvas it was given, so it does
 * not depend on the driver. fontTextures walks the same bank, which lets a caller learn beforehand
 * what the glyphs may need.
 */
#include "game/engine/Canvas2D.h"


namespace kelvane {

using namespace irr;

namespace {

class DriverCanvas : public Canvas2D {
public:
    explicit DriverCanvas(video::IVideoDriver* driver) : driver_(driver) {}
    void drawImage(video::ITexture* texture, const core::recti& source, const core::position2di& at,
                   video::SColor colour) override
    {
        // drawBitmapText passes on a glyph's texture unchecked, so a null one is dropped here.
        if (driver_ && texture)
            driver_->draw2DImage(texture, at, source, nullptr, colour, true);
    }
    void drawLine(const core::position2di& from, const core::position2di& to, video::SColor colour) override
    {
        if (driver_) driver_->draw2DLine(from, to, colour);
    }

private:
    video::IVideoDriver* driver_;
};

gui::IGUIFontBitmap* asBitmap(gui::IGUIFont* font)
{
    // The type test is what makes the cast valid; null and other kinds of font both come out as
    // null.
    return font && font->getType() == gui::EGFT_BITMAP ? static_cast<gui::IGUIFontBitmap*>(font) : nullptr;
}

} // namespace

std::unique_ptr<Canvas2D> createDriverCanvas(video::IVideoDriver* driver)
{
    return std::make_unique<DriverCanvas>(driver);
}

void drawBitmapText(Canvas2D& canvas, gui::IGUIFont* font, const wchar_t* text, const core::position2di& at,
                    video::SColor colour)
{
    gui::IGUIFontBitmap* bitmap = asBitmap(font);
    gui::IGUISpriteBank* bank = bitmap ? bitmap->getSpriteBank() : nullptr;
    if (!bank || !text) return;
    const core::array<core::recti>& rects = bank->getPositions();
    const core::array<gui::SGUISprite>& sprites = bank->getSprites();
    core::position2di pen = at;
    for (const wchar_t* c = text; *c; ++c) {
        // The pen advances as the font measures: its width of the text so far.
        const core::stringw before(text, static_cast<u32>(c - text));
        // Measured afresh from the start of the text for each character, so a glyph skipped below
        // still takes up the width the font gives it.
        pen.X = at.X + static_cast<s32>(font->getDimension(before.c_str()).Width);
        if (*c == L' ') continue;
        const u32 sprite = bitmap->getSpriteNoFromChar(c);
        // Guards both lookups that follow: the sprite number must lie in the bank, and frame 0
        // must exist.
        if (sprite >= sprites.size() || sprites[sprite].Frames.empty()) continue;
        const gui::SGUISpriteFrame& frame = sprites[sprite].Frames[0];
        if (frame.rectNumber >= rects.size()) continue;
        canvas.drawImage(bank->getTexture(frame.textureNumber), rects[frame.rectNumber], pen, colour);
    }
}

std::vector<video::ITexture*> fontTextures(gui::IGUIFont* font)
{
    std::vector<video::ITexture*> out;
    gui::IGUIFontBitmap* bitmap = asBitmap(font);
    gui::IGUISpriteBank* bank = bitmap ? bitmap->getSpriteBank() : nullptr;
    if (!bank) return out;
    for (u32 i = 0; i < bank->getTextureCount(); ++i)
        if (video::ITexture* t = bank->getTexture(i)) out.push_back(t);
    return out;
}

} // namespace kelvane
