#pragma once
// How the game reads its settings files: through the engine's file system,
// so that archives count, and only plain files from the disk.

#include "settings/SettingsFile.h"

namespace kelvane {

class EngineContext;

// Reads through `engine`'s device of the moment (none: nothing read), which
// outlives the reader's use. A
// name that is on the disk but no regular file (a FIFO, a directory, a
// device) would block or never end: it reads as an empty file, with a line
// in the log.
SettingsFile::Reader engineSettingsReader(const EngineContext& engine);

} // namespace kelvane
