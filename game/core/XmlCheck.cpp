#include "game/core/XmlCheck.h"

#include <expat.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace kelvane {
namespace {

// The engine's reader finds the end of a comment, a declaration or a
// processing instruction by counting '<' and '>' (running past the end of
// the text when they do not pair up), and reads text without a byte-order
// mark as 8-bit, where a NUL ends it. Well-formed text that it would misread
// so is refused as well.
bool hasAngle(const XML_Char* s)
{
    for (; *s; ++s)
        if (*s == '<' || *s == '>') return true;
    return false;
}

void refuse(void* parser) { XML_StopParser(static_cast<XML_Parser>(parser), XML_FALSE); }

void XMLCALL onComment(void* parser, const XML_Char* data)
{
    if (hasAngle(data)) refuse(parser);
}

void XMLCALL onInstruction(void* parser, const XML_Char*, const XML_Char* data)
{
    if (hasAngle(data)) refuse(parser);
}

void XMLCALL onDoctype(void* parser, const XML_Char*, const XML_Char*, const XML_Char*, int) { refuse(parser); }

bool hasByteOrderMark(const unsigned char* b, std::size_t size)
{
    return (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) ||
           (size >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) ||
           (size >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF);
}

bool parse(const char* text, std::size_t size, const char* encoding)
{
    XML_Parser parser = XML_ParserCreate(encoding);
    if (!parser) return false;
    XML_SetUserData(parser, parser);
    XML_SetCommentHandler(parser, onComment);
    XML_SetProcessingInstructionHandler(parser, onInstruction);
    XML_SetStartDoctypeDeclHandler(parser, onDoctype);
    const bool ok = XML_Parse(parser, text, static_cast<int>(size), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

void appendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
        return;
    }
    if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    }
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
}

// UTF-32 after its byte order mark, as UTF-8 (expat has no UTF-32); false
// for a cut code unit or one that is no character.
bool utf32ToUtf8(const unsigned char* units, std::size_t size, bool bigEndian, std::string& out)
{
    if (size % 4 != 0) return false;
    out.reserve(size / 4);
    for (std::size_t i = 0; i < size; i += 4) {
        const unsigned char* u = units + i;
        const std::uint32_t c = bigEndian ? (std::uint32_t(u[0]) << 24 | std::uint32_t(u[1]) << 16 | u[2] << 8 | u[3])
                                          : (std::uint32_t(u[3]) << 24 | std::uint32_t(u[2]) << 16 | u[1] << 8 | u[0]);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        appendUtf8(out, c);
    }
    return true;
}

} // namespace

bool isWellFormedXml(const char* text, std::size_t size)
{
    if (!text || size == 0 || size > static_cast<std::size_t>(kMaxXmlFileBytes)) return false;
    // The engine's reader tells UTF-32 by its byte order mark before UTF-16,
    // whose little-endian mark begins the same way; so does this check.
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    const bool utf32be = size >= 4 && b[0] == 0x00 && b[1] == 0x00 && b[2] == 0xFE && b[3] == 0xFF;
    const bool utf32le = size >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0x00 && b[3] == 0x00;
    if (utf32be || utf32le) {
        std::string utf8;
        return utf32ToUtf8(b + 4, size - 4, utf32be, utf8) && !utf8.empty() &&
               parse(utf8.data(), utf8.size(), "UTF-8");
    }
    if (!hasByteOrderMark(b, size) && std::memchr(text, 0, size)) return false;
    // UTF-8 (with or without its mark) and UTF-16 with its mark: expat's own.
    return parse(text, size, nullptr);
}

} // namespace kelvane
