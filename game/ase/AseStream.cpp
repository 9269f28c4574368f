#include "game/ase/AseStream.h"

#include <algorithm>
#include <cstring>

namespace kelvane::ase {

void Stream::reset(const char* text, std::size_t size)
{
    text_ = text;
    size_ = text ? size : 0;
    pos_ = 0;
    lineNumber_ = 0;
    nextLf_ = nextCr_ = kUnknown;
    line_[0] = '\0';
}

std::size_t Stream::nextOf(char c, std::size_t& cached)
{
    // Each search runs on from where the last one ended, so a file with only
    // the other line end is still read in one pass.
    if (cached == kUnknown || cached < pos_) {
        const void* at = std::memchr(text_ + pos_, c, size_ - pos_);
        cached = at ? static_cast<std::size_t>(static_cast<const char*>(at) - text_) : size_;
    }
    return cached;
}

bool Stream::readLine()
{
    line_[0] = '\0';
    if (eof()) return false;
    const char* start = text_ + pos_;
    const std::size_t left = size_ - pos_;
    // A line ends at LF, CR or CR LF, as the settings files do.
    const std::size_t length = std::min(nextOf('\n', nextLf_), nextOf('\r', nextCr_)) - pos_;
    std::size_t end = length;
    if (end < left) end += start[end] == '\r' && end + 1 < left && start[end + 1] == '\n' ? 2 : 1;
    std::size_t keep = length < kMaxLine ? length : kMaxLine;
    const void* zero = std::memchr(start, '\0', keep);
    if (zero) keep = static_cast<std::size_t>(static_cast<const char*>(zero) - start);
    std::memcpy(line_, start, keep);
    line_[keep] = '\0';
    pos_ += end;
    ++lineNumber_;
    return true;
}

} // namespace kelvane::ase
