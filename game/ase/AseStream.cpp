#include "ase/AseStream.h"

#include <cstring>

namespace qvAse {

void aseStream::reset(const char* text, std::size_t size)
{
    text_ = text;
    size_ = text ? size : 0;
    pos_ = 0;
    lineNumber_ = 0;
    line_[0] = '\0';
}

bool aseStream::readLine()
{
    line_[0] = '\0';
    if (eof()) return false;
    const char* start = text_ + pos_;
    const std::size_t left = size_ - pos_;
    const void* nl = std::memchr(start, '\n', left);
    const std::size_t length = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) : left;
    std::size_t keep = length < kMaxLine ? length : kMaxLine;
    const void* zero = std::memchr(start, '\0', keep);
    if (zero) keep = static_cast<std::size_t>(static_cast<const char*>(zero) - start);
    std::memcpy(line_, start, keep);
    line_[keep] = '\0';
    pos_ += nl ? length + 1 : length;
    ++lineNumber_;
    return true;
}

} // namespace qvAse
