#include "core/XmlCheck.h"

#include <cstring>
#include <expat.h>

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

} // namespace

bool isWellFormedXml(const char* text, std::size_t size)
{
    if (!text || size == 0 || size > static_cast<std::size_t>(kMaxXmlFileBytes)) return false;
    if (!hasByteOrderMark(reinterpret_cast<const unsigned char*>(text), size) && std::memchr(text, 0, size))
        return false;
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) return false;
    XML_SetUserData(parser, parser);
    XML_SetCommentHandler(parser, onComment);
    XML_SetProcessingInstructionHandler(parser, onInstruction);
    XML_SetStartDoctypeDeclHandler(parser, onDoctype);
    const bool ok = XML_Parse(parser, text, static_cast<int>(size), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

} // namespace kelvane
