/*
 * Reads an XML file whole and returns its text only if it is well-formed.
 */
#include "game/engine/CheckedXml.h"

#include "game/core/XmlCheck.h"

namespace kelvane {

std::string readCheckedXml(irr::io::IReadFile* file)
{
    std::string text;
    const long size = file ? file->getSize() : 0;
    // A null file arrives here as size 0 and takes the same exit.
    if (size <= 0 || size > kMaxXmlFileBytes) return text;
    text.resize(static_cast<std::size_t>(size));
    if (file->read(&text[0], static_cast<irr::u32>(size)) != size || !isWellFormedXml(text.data(), text.size()))
        text.clear();
    return text;
}

} // namespace kelvane
