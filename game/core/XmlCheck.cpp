#include "core/XmlCheck.h"

#include <expat.h>

namespace kelvane {

bool isWellFormedXml(const char* text, std::size_t size)
{
    if (!text || size == 0 || size > static_cast<std::size_t>(kMaxXmlFileBytes)) return false;
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) return false;
    const bool ok = XML_Parse(parser, text, static_cast<int>(size), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

} // namespace kelvane
