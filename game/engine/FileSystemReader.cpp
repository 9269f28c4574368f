/*
 * Builds a reader that loads a whole file into a byte vector and tells a missing file from an
 * incomplete one.
 */
#include "game/engine/FileSystemReader.h"

#include <climits>

namespace kelvane {

FileReader fileSystemReader(irr::io::IFileSystem* files)
{
    return [files](const std::string& path, std::vector<unsigned char>& data) {
        irr::io::IReadFile* file = files ? files->createAndOpenFile(path.c_str()) : nullptr;
        if (!file) return FileRead::Missing;
        const long size = file->getSize();
        // An empty file is complete with no bytes. Sizes above INT_MAX are refused, since read
        // returns its count as an s32.
        bool complete = size >= 0 && size <= INT_MAX;
        data.clear();
        if (complete && size > 0) {
            data.resize(static_cast<std::size_t>(size));
            const irr::s32 got = file->read(data.data(), static_cast<irr::u32>(size));
            complete = got == size;
        }
        file->drop();
        return complete ? FileRead::Read : FileRead::Incomplete;
    };
}

} // namespace kelvane
