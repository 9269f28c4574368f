/*
 * Loads a recording into memory and hands out its two-byte records in an endless loop.
 */
#include "game/feedback/Playback.h"

#include <cstdio>

namespace kelvane {

bool Playback::load(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<std::uint8_t> bytes;
    std::uint8_t piece[4096];
    std::size_t n;
    while (bytes.size() < kMaxBytes && (n = std::fread(piece, 1, sizeof piece, f)) > 0)
        bytes.insert(bytes.end(), piece, piece + n);
    std::fclose(f);
    if (bytes.size() > kMaxBytes) bytes.resize(kMaxBytes);
    if (bytes.size() < 2) return false;
    // The earlier recording is replaced only here, so a failed load leaves it and its cursor
    // untouched.
    data_ = std::move(bytes);
    cursor_ = 0;
    return true;
}

void Playback::clear()
{
    data_.clear();
    data_.shrink_to_fit();
    cursor_ = 0;
}

std::uint16_t Playback::next()
{
    // With 5 bytes the records start at 0 and 2; at cursor 4 the odd last byte is skipped.
    if (data_.size() - cursor_ < 2) cursor_ = 0;
    const std::uint16_t command = static_cast<std::uint16_t>(data_[cursor_] * 256 + data_[cursor_ + 1]);
    cursor_ += 2;
    return command;
}

} // namespace kelvane
