// Any bytes as a scene, font or tree design file. The well-formedness check
// must not fault; and whatever it lets through must then read safely in the
// engine's own XML reader, the reader the scene loader and the font loader
// use (a null device's file system, wide characters), walked node by node.
//
// The check's parser and the engine are system libraries, not instrumented:
// the fuzzer's coverage feedback only sees this file, so its seeds matter.
#include "game/core/XmlCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <irrlicht.h>

namespace {

irr::io::IFileSystem* engineFiles()
{
    static irr::IrrlichtDevice* device = [] {
        irr::IrrlichtDevice* d = irr::createDevice(irr::video::EDT_NULL);
        if (!d) std::abort();
        d->getLogger()->setLogLevel(irr::ELL_NONE);
        return d;
    }();
    return device->getFileSystem();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!kelvane::isWellFormedXml(reinterpret_cast<const char*>(data), size)) return 0;

    irr::io::IFileSystem* fs = engineFiles();
    irr::io::IReadFile* file = fs->createMemoryReadFile(const_cast<std::uint8_t*>(data),
                                                        static_cast<irr::s32>(size), "fuzz.xml", false);
    irr::io::IXMLReader* reader = file ? fs->createXMLReader(file) : nullptr;
    if (reader) {
        std::size_t seen = 0;
        while (reader->read()) {
            seen += static_cast<std::size_t>(reader->getNodeType());
            for (const wchar_t* s = reader->getNodeName(); s && *s; ++s) ++seen;
            for (const wchar_t* s = reader->getNodeData(); s && *s; ++s) ++seen;
            for (irr::u32 i = 0; i < reader->getAttributeCount(); ++i) {
                for (const wchar_t* s = reader->getAttributeName(static_cast<int>(i)); s && *s; ++s) ++seen;
                for (const wchar_t* s = reader->getAttributeValue(static_cast<int>(i)); s && *s; ++s) ++seen;
            }
        }
        reader->drop();
        if (seen == static_cast<std::size_t>(-1)) std::abort();  // keeps the walk from being optimised away
    }
    if (file) file->drop();
    return 0;
}
