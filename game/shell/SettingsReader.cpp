/*
 * Builds the callback that loads a settings file's text through Irrlicht's file system, asking the
 * engine for its device at each call.
 */
#include "game/shell/SettingsReader.h"

#include "game/core/Log.h"
#include "game/engine/EngineContext.h"

#include <irrlicht.h>

#include <sys/stat.h>

namespace kelvane {

SettingsFile::Reader engineSettingsReader(const EngineContext& engine)
{
    return [&engine](const std::string& name, std::string& text) {
        irr::IrrlichtDevice* device = engine.device();
        if (!device) return false;
        struct stat info {};
        // A name that stat cannot find goes on to the engine, which may have it in an archive.
        if (stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            logPrint("Settings file %s is not a regular file; read as empty.\n", name.c_str());
            return false;
        }
        irr::io::IReadFile* file = device->getFileSystem()->createAndOpenFile(name.c_str());
        if (!file) return false;
        char piece[1024];
        irr::s32 n;
        // The size is checked before each piece, so the text can pass the limit by up to 1023
        // bytes.
        while (text.size() < SettingsFile::kMaxFileBytes && (n = file->read(piece, sizeof piece)) > 0)
            text.append(piece, static_cast<std::size_t>(n));
        file->drop();
        return true;
    };
}

} // namespace kelvane
