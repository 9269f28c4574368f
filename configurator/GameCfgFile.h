#pragma once
// Puts the new text of game.cfg on disk without losing the old one.
//
// The text goes into a new file beside the old one, is flushed to the disk
// and only then renamed over it, so a full disk or any failure on the way
// leaves the old file whole. Where that would change who owns the file (the
// folder is not writable, or the file belongs to someone the program cannot
// hand a new file to), the file is rewritten in place instead, after room for
// the new text is made sure of. Either way the file keeps its owner, group
// and mode; a link to the file stays a link. A file without any write bit
// is not replaced, whoever saves (root too).

#include <string>

namespace kelvane {

struct FileWriteResult {
    bool ok = false;
    std::string error; // what went wrong, for the user: the path and the system's reason
};

FileWriteResult replaceFileText(const std::string& path, const std::string& text);

} // namespace kelvane
