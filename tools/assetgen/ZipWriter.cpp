/*
 * Builds a ZIP archive in memory. Adding a file compresses it at once and fixes its offset;
 * finishing writes the local headers with their data, then the central directory, then the end
 * record. Both passes walk the entries in the order they were added, which is what makes the
 * stored offsets true.
 */
#include "tools/assetgen/ZipWriter.h"

#include <zlib.h>

#include <stdexcept>

namespace kelvane::assetgen {

namespace {

// ZIP numbers are little-endian: 0x1234 becomes the bytes 34 12.
void put16(std::string& out, unsigned v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& out, unsigned long v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string rawDeflate(const std::string& in) {
    z_stream z{};
    // Negative window bits: raw deflate data, as ZIP stores it (no zlib header).
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("zlib failed to start");
    // With deflateBound's worst-case size, a single deflate call can finish the whole stream.
    std::string out(deflateBound(&z, static_cast<uLong>(in.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("zlib could not compress");
    return out;
}

// 1 January 2024, 12:00: a fixed date so that the archive is the same at
// every build.
constexpr unsigned kDosTime = 12u << 11;
// Year since 1980, month and day share 16 bits: 44 << 9 | 1 << 5 | 1 = 22561.
constexpr unsigned kDosDate = ((2024u - 1980u) << 9) | (1u << 5) | 1u;

} // namespace

void ZipWriter::add(const std::string& name, const std::string& bytes) {
    Entry e;
    e.name = name;
    e.size = bytes.size();
    // The checksum covers the original bytes, not the packed ones, as ZIP readers check it after
    // unpacking.
    e.crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    std::string packed = rawDeflate(bytes);
    // A tie is stored, and so is an empty file, whose deflated form would still take two bytes.
    if (packed.size() < bytes.size()) {
        e.method = 8;
        e.data = std::move(packed);
    } else {
        e.method = 0;
        e.data = bytes;
    }
    e.offset = offset_;
    // 30 is the fixed part of the local header written in finish(). A 5-letter name with 100 data
    // bytes moves the next entry on by 135. A change to that header, such as an extra field, must
    // change this sum too.
    offset_ += 30 + e.name.size() + e.data.size();
    entries_.push_back(std::move(e));
}

// Changes no state, so more files may be added afterwards and the archive built again.
std::string ZipWriter::finish() const {
    std::string out;
    for (const Entry& e : entries_) {
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0);
        put16(out, static_cast<unsigned>(e.method));
        put16(out, kDosTime);
        put16(out, kDosDate);
        put32(out, e.crc);
        put32(out, e.data.size());
        put32(out, e.size);
        put16(out, static_cast<unsigned>(e.name.size()));
        put16(out, 0);
        out += e.name;
        out += e.data;
    }
    const std::size_t directory = out.size();
    for (const Entry& e : entries_) {
        put32(out, 0x02014b50);
        put16(out, 20);
        put16(out, 20);
        put16(out, 0);
        put16(out, static_cast<unsigned>(e.method));
        put16(out, kDosTime);
        put16(out, kDosDate);
        put32(out, e.crc);
        put32(out, e.data.size());
        put32(out, e.size);
        put16(out, static_cast<unsigned>(e.name.size()));
        put16(out, 0); // extra
        put16(out, 0); // comment
        put16(out, 0); // disk
        put16(out, 0); // internal attributes
        put32(out, 0); // external attributes
        put32(out, e.offset);
        out += e.name;
    }
    // Measured before the end record is appended, since the size covers the directory entries
    // alone.
    const std::size_t directorySize = out.size() - directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<unsigned>(entries_.size()));
    put16(out, static_cast<unsigned>(entries_.size()));
    put32(out, directorySize);
    put32(out, directory);
    put16(out, 0);
    return out;
}

} // namespace kelvane::assetgen
