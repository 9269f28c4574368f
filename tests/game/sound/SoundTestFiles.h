#pragma once
// Sound files made by the tests, and an in-memory folder for the engine's
// file system so that the cache reads them as it reads the game's files.

#include <irrlicht.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kelvane::test {

using Bytes = std::vector<unsigned char>;

constexpr int kTestRate = 22050;

// A mono 16-bit PCM WAV: a square wave of +-amplitude with a 50-sample period.
Bytes makeWav(int milliseconds, std::int16_t amplitude, int rate = kTestRate);
// A mono Ogg Vorbis file of a 441 Hz sine at `amplitude` (0..1).
Bytes makeOgg(int milliseconds, float amplitude, int rate = kTestRate);

// Files by exact path. A file can claim more bytes than it delivers, the way a
// damaged disk or archive entry does.
class MemoryArchive : public irr::io::IFileArchive {
public:
    explicit MemoryArchive(irr::io::IFileSystem* fs);
    ~MemoryArchive() override;

    void put(const std::string& path, Bytes bytes);
    void putTruncated(const std::string& path, Bytes bytes, std::size_t delivered);
    // How many files were opened so far.
    int opens() const { return opens_; }

    irr::io::IReadFile* createAndOpenFile(const irr::io::path& filename) override;
    irr::io::IReadFile* createAndOpenFile(irr::u32 index) override;
    const irr::io::IFileList* getFileList() const override { return list_; }

private:
    struct Entry {
        Bytes bytes;
        std::size_t delivered;
    };
    std::map<std::string, Entry> files_;
    irr::io::IFileList* list_;
    int opens_ = 0;
};

} // namespace kelvane::test
