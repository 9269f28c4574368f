#pragma once
// The engine's XML bitmap font: one picture with every character and an
// XML description of where each one lies.

#include "tools/assetgen/Raster.h"
#include "tools/assetgen/Typeface.h"

#include <string>
#include <vector>

namespace kelvane::assetgen {

struct BitmapFont {
    Raster picture;  // white characters, coverage in alpha
    std::string xml; // UTF-16LE with byte order mark (see makeBitmapFont)
};

// Printable ASCII (32..126) and the Latin-1 letters and signs (160..255).
std::vector<char32_t> fontCharacters();

// Lays the characters out in rows of cells one line high and writes the
// description naming `pictureName` as its texture. The engine's XML reader
// takes 8-bit files byte by byte, so characters above 127 only survive in a
// UTF-16 file.
BitmapFont makeBitmapFont(const Typeface& face, const std::vector<char32_t>& characters, const std::string& pictureName);

// XML text in UTF-16 little endian with its byte order mark.
std::string utf16le(const std::u32string& text);
std::u32string xmlEscaped(const std::u32string& text);

} // namespace kelvane::assetgen
