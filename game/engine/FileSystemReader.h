#pragma once
// A FileReader over the engine's file system (the game folder and the
// mounted archives).

#include "game/core/FileReader.h"

#include <irrlicht.h>

namespace kelvane {

// `files` is not grabbed: it outlives the reader (the device's).
FileReader fileSystemReader(irr::io::IFileSystem* files);

} // namespace kelvane
