#pragma once
// A recorded data file: two-byte commands (code, value), played one per
// frame from the first whole record to the last and then again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvane {

class Playback {
public:
    // Files beyond this are not recordings; only their first part is read.
    static constexpr std::size_t kMaxBytes = 64u << 20;

    // Reads the whole file. False (and nothing kept) when it cannot be opened
    // or holds no whole record.
    bool load(const std::string& path);
    void clear();
    bool loaded() const { return data_.size() >= 2; }
    std::size_t size() const { return data_.size(); }
    std::size_t cursor() const { return cursor_; }

    // The next record as code x 256 + value, wrapping to the start when
    // fewer than two bytes remain. Requires loaded().
    std::uint16_t next();

private:
    std::vector<std::uint8_t> data_;
    std::size_t cursor_ = 0;
};

} // namespace kelvane
