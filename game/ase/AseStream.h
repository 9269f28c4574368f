#pragma once
// Line reader over an export held in memory. A line ends at LF, CR or
// CR LF; it is cut to 255 characters (the rest of that line is skipped, so
// nothing after it is lost) and ends at its first zero byte. Every line read
// moves forward by at least one byte, so no reader can loop without progress.

#include <cstddef>

namespace kelvane::ase {

class Stream {
public:
    static constexpr std::size_t kMaxLine = 255;

    Stream() = default;
    Stream(const char* text, std::size_t size) { reset(text, size); }

    void reset(const char* text, std::size_t size);
    bool good() const { return text_ != nullptr; }
    bool eof() const { return pos_ >= size_; }

    // Reads the next line into line(); false (and an empty line) at the end.
    bool readLine();
    const char* line() const { return line_; }
    std::size_t lineNumber() const { return lineNumber_; }

private:
    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
    // Position of the next `c` at or after the current one (the end when
    // there is none), kept in `cached` between lines.
    std::size_t nextOf(char c, std::size_t& cached);

    const char* text_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    std::size_t lineNumber_ = 0;
    std::size_t nextLf_ = kUnknown;
    std::size_t nextCr_ = kUnknown;
    char line_[kMaxLine + 1] = {};
};

} // namespace kelvane::ase
