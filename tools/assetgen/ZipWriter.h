#pragma once
// A minimal ZIP archive writer (deflate through zlib) for the resource
// archives the game mounts.

#include <string>
#include <vector>

namespace kelvane::assetgen {

class ZipWriter {
public:
    // Adds a file under `name` (forward slashes); deflated when that is
    // smaller, stored otherwise.
    void add(const std::string& name, const std::string& bytes);
    // The whole archive.
    std::string finish() const;

private:
    struct Entry {
        std::string name;
        std::string data; // as stored in the archive
        unsigned long crc = 0;
        std::size_t size = 0;
        int method = 0;
        std::size_t offset = 0;
    };
    std::vector<Entry> entries_;
    std::size_t offset_ = 0;
};

} // namespace kelvane::assetgen
