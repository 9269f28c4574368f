#pragma once
// Reading a data file whole, through whatever file system the caller hands
// over (the engine's, with its archives, in the game; memory in tests).

#include <functional>
#include <string>
#include <vector>

namespace kelvane {

enum class FileRead {
    Missing,     // no such file
    Incomplete,  // there, but it could not be read whole
    Read,
};

using FileReader = std::function<FileRead(const std::string& path, std::vector<unsigned char>& data)>;

} // namespace kelvane
