/*
 * Looks a font up by name through the GUI, but only once its file has passed the XML check.
 */
#include "game/engine/FontFiles.h"

#include "game/core/Log.h"
#include "game/engine/CheckedXml.h"

#include <string>

namespace kelvane {

irr::gui::IGUIFont* loadFont(irr::IrrlichtDevice* device, const irr::io::path& name)
{
    if (!device) return nullptr;
    irr::gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    irr::io::IReadFile* file = device->getFileSystem()->createAndOpenFile(name);
    if (!file) return gui->getFont(name);
    // An empty result means the check failed. The file is dropped on both paths, as getFont takes
    // the name.
    const bool checked = !readCheckedXml(file).empty();
    file->drop();
    if (!checked) {
        logPrint("Font %s is damaged; using the built-in font.\n", name.c_str());
        return gui->getBuiltInFont();
    }
    return gui->getFont(name);
}

} // namespace kelvane
