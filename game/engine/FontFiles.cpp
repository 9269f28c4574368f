#include "engine/FontFiles.h"

#include "core/Log.h"
#include "core/XmlCheck.h"

#include <string>

namespace kelvane {

irr::gui::IGUIFont* loadFont(irr::IrrlichtDevice* device, const irr::io::path& name)
{
    if (!device) return nullptr;
    irr::gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    irr::io::IReadFile* file = device->getFileSystem()->createAndOpenFile(name);
    if (!file) return gui->getFont(name);
    const long size = file->getSize();
    std::string text;
    if (size > 0 && size <= kMaxXmlFileBytes) {
        text.resize(static_cast<std::size_t>(size));
        if (file->read(&text[0], static_cast<irr::u32>(size)) != size) text.clear();
    }
    file->drop();
    if (text.empty() || !isWellFormedXml(text.data(), text.size())) {
        logPrint("Font %s is damaged; using the built-in font.\n", name.c_str());
        return gui->getBuiltInFont();
    }
    return gui->getFont(name);
}

} // namespace kelvane
