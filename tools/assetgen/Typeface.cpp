/*
 * Loads one font face through FreeType, renders characters into coverage masks, and measures or
 * draws text by walking those glyphs with a pen. Nothing is cached: each measurement or drawing
 * renders its glyphs anew. The const methods still overwrite the face's single glyph slot, so one
 * object must not be used from two threads at once.
 */
#include "tools/assetgen/Typeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <stdexcept>

namespace kelvane::assetgen {

struct Typeface::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

Typeface::Typeface(const std::string& fontFile, int pixelSize) : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->library) != 0) throw std::runtime_error("FreeType did not start");
    if (FT_New_Face(impl_->library, fontFile.c_str(), 0, &impl_->face) != 0) {
        // A throwing constructor never reaches the destructor, so the library is released by hand.
        FT_Done_FreeType(impl_->library);
        throw std::runtime_error("cannot open font " + fontFile);
    }
    FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(pixelSize));
}

Typeface::~Typeface() {
    FT_Done_Face(impl_->face);
    FT_Done_FreeType(impl_->library);
}

bool Typeface::hasGlyph(char32_t c) const { return FT_Get_Char_Index(impl_->face, c) != 0; }

Glyph Typeface::glyph(char32_t c) const {
    Glyph g;
    // Light hinting keeps the outlines' shapes but snaps them vertically,
    // which keeps small text sharp without the distortion of full hinting.
    if (FT_Load_Char(impl_->face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return g;
    const FT_GlyphSlot slot = impl_->face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.coverage = Mask(static_cast<int>(bm.width), static_cast<int>(bm.rows));
    // Rows are stepped by pitch, not width, because FreeType may pad them.
    for (unsigned y = 0; y < bm.rows; ++y)
        for (unsigned x = 0; x < bm.width; ++x)
            g.coverage.at(static_cast<int>(x), static_cast<int>(y)) = bm.buffer[y * bm.pitch + x] / 255.0f;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    // FreeType counts in 1/64 pixel: an advance of 608 is 9.5 and rounds to 10.
    g.advance = static_cast<int>(std::lround(slot->advance.x / 64.0));
    return g;
}

int Typeface::ascender() const { return static_cast<int>(std::ceil(impl_->face->size->metrics.ascender / 64.0)); }
// FreeType's descender is negative below the baseline, hence the sign change.
int Typeface::descender() const { return static_cast<int>(std::ceil(-impl_->face->size->metrics.descender / 64.0)); }

int Typeface::textWidth(const std::u32string& text, int tracking) const {
    int w = 0;
    for (char32_t c : text) w += glyph(c).advance + tracking;
    // Tracking goes between glyphs only: three advances of 10 with tracking 2 give 36 - 2 = 34.
    return text.empty() ? 0 : w - tracking;
}

void Typeface::drawText(Mask& mask, const std::u32string& text, int x, int baseline, int tracking) const {
    for (char32_t c : text) {
        const Glyph g = glyph(c);
        // Mask rows count downwards but top counts upwards: baseline 20 and top 12 start at row 8.
        mask.add(g.coverage, x + g.left, baseline - g.top);
        x += g.advance + tracking;
    }
}

std::string dejaVuFont(const std::string& fileName) { return "/usr/share/fonts/truetype/dejavu/" + fileName; }

// Widens byte by byte without decoding UTF-8, so the input must be plain ASCII.
std::u32string utf32(const std::string& ascii) { return std::u32string(ascii.begin(), ascii.end()); }

} // namespace kelvane::assetgen
