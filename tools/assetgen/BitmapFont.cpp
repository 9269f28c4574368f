/*
 * Draws a set of characters into one picture and describes their places in XML. makeBitmapFont()
 * first measures the characters into cells, which decides the picture's size and each cell's
 * place, then copies the glyphs and writes one entry per cell. The XML is put together as UTF-32
 * with special characters escaped, and becomes UTF-16 bytes in a single step at the end.
 */
#include "tools/assetgen/BitmapFont.h"

#include <algorithm>
#include <cstdio>

namespace kelvane::assetgen {

std::vector<char32_t> fontCharacters() {
    std::vector<char32_t> out;
    for (char32_t c = 32; c <= 126; ++c) out.push_back(c);
    for (char32_t c = 160; c <= 255; ++c) out.push_back(c);
    return out;
}

std::string utf16le(const std::u32string& text) {
    std::string out = "\xFF\xFE";
    auto unit = [&](std::uint32_t u) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>((u >> 8) & 0xFF));
    };
    for (char32_t c : text) {
        if (c < 0x10000) {
            unit(c);
        } else {
            // Characters from 0x10000 up need a surrogate pair. For 0x1F600, v is 0xF600; its
            // upper bits give 0xD83D and its lower ten 0xDE00.
            const std::uint32_t v = c - 0x10000;
            unit(0xD800 + (v >> 10));
            unit(0xDC00 + (v & 0x3FF));
        }
    }
    return out;
}

std::u32string xmlEscaped(const std::u32string& text) {
    std::u32string out;
    for (char32_t c : text) {
        switch (c) {
        case U'&': out += U"&amp;"; break;
        case U'<': out += U"&lt;"; break;
        case U'>': out += U"&gt;"; break;
        case U'"': out += U"&quot;"; break;
        case U'\'': out += U"&apos;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

BitmapFont makeBitmapFont(const Typeface& face, const std::vector<char32_t>& characters, const std::string& pictureName) {
    struct Cell {
        char32_t c;
        Glyph glyph;
        int start; // cell's left edge relative to the pen (0 or a negative bearing)
        int width;
    };
    std::vector<Cell> cells;
    int total = 0;
    for (char32_t c : characters) {
        // A character the face lacks is left out, but both spaces stay, since text needs their
        // advance even without a picture.
        if (!face.hasGlyph(c) && c != U' ' && c != 0xA0) continue;
        Glyph g = face.glyph(c);
        // A cell covers both the ink and the pen's way. With left -1, advance 8 and ink 10 wide,
        // start is -1, end is 9 and the width 10. Below, u becomes -1 and o becomes 8 + 1 - 10 =
        // -1, so the pen moves -1 + 10 - 1 = 8.
        const int start = std::min(0, g.left);
        const int end = std::max(g.advance, g.left + g.coverage.width());
        cells.push_back({c, std::move(g), start, std::max(1, end - start)});
        total += cells.back().width + 2;
    }
    const int lineHeight = face.lineHeight();
    // A roughly square picture with a power-of-two width; the height is
    // rounded up by the engine when it makes the texture.
    int width = 128;
    while (width * width < total * (lineHeight + 2)) width *= 2;
    int x = 1, y = 1;
    std::vector<std::pair<int, int>> places;
    for (const Cell& cell : cells) {
        // Cells start one pixel in and keep two pixels between them, so neighbours do not touch.
        // The places are stored in the order of the cells, and the drawing loop pairs them by
        // index.
        if (x + cell.width + 1 > width) {
            x = 1;
            y += lineHeight + 2;
        }
        places.emplace_back(x, y);
        x += cell.width + 2;
    }
    int height = 16;
    while (height < y + lineHeight + 1) height *= 2;

    BitmapFont font;
    font.picture = Raster(width, height, Colour{1, 1, 1, 0});
    std::u32string xml = U"<?xml version=\"1.0\"?>\n<font type=\"bitmap\">\n";
    xml += U"\t<Texture index=\"0\" filename=\"" + xmlEscaped(utf32(pictureName)) + U"\" hasAlpha=\"true\" />\n";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        const auto [cx, cy] = places[i];
        // start is at most the glyph's left bearing, so the ink never begins left of its cell.
        // Vertically, glyphs share a baseline one ascender below the cell's top.
        const int gx = cx + cell.glyph.left - cell.start;
        const int gy = cy + face.ascender() - cell.glyph.top;
        for (int py = 0; py < cell.glyph.coverage.height(); ++py)
            for (int px = 0; px < cell.glyph.coverage.width(); ++px) {
                const int tx = gx + px, ty = gy + py;
                if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
                font.picture.at(tx, ty).a = std::max(font.picture.at(tx, ty).a, cell.glyph.coverage.at(px, py));
            }
        // u shifts the pen before the cell is drawn, o after it, so that the
        // pen moves by exactly the glyph's advance.
        const int underhang = cell.start;
        const int overhang = cell.glyph.advance - cell.start - cell.width;
        char rect[96];
        std::snprintf(rect, sizeof rect, "\" r=\"%d, %d, %d, %d\" u=\"%d\" o=\"%d\" />\n", cx, cy, cx + cell.width,
                      cy + lineHeight, underhang, overhang);
        xml += U"\t<c c=\"" + xmlEscaped(std::u32string(1, cell.c)) + utf32(rect);
    }
    xml += U"</font>\n";
    font.xml = utf16le(xml);
    return font;
}

} // namespace kelvane::assetgen
