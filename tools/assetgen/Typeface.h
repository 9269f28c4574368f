#pragma once
// A FreeType face at one pixel size: glyph coverage masks and metrics for
// the bitmap fonts and the lettering of the title pictures.

#include "tools/assetgen/Raster.h"

#include <memory>
#include <string>

namespace kelvane::assetgen {

struct Glyph {
    Mask coverage;   // the glyph's own bitmap
    int left = 0;    // from the pen position to the bitmap's left edge
    int top = 0;     // from the baseline up to the bitmap's top edge
    int advance = 0; // pen movement in whole pixels
};

class Typeface {
public:
    // Throws std::runtime_error when FreeType cannot open the file.
    Typeface(const std::string& fontFile, int pixelSize);
    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    bool hasGlyph(char32_t c) const;
    Glyph glyph(char32_t c) const;
    int ascender() const;  // pixels above the baseline
    int descender() const; // pixels below the baseline (positive)
    int lineHeight() const { return ascender() + descender(); }

    int textWidth(const std::u32string& text, int tracking = 0) const;
    // Draws the text with its baseline at `baseline`, starting at pen x.
    void drawText(Mask& mask, const std::u32string& text, int x, int baseline, int tracking = 0) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The DejaVu fonts of Debian's fonts-dejavu-core package.
std::string dejaVuFont(const std::string& fileName);

std::u32string utf32(const std::string& ascii);

} // namespace kelvane::assetgen
