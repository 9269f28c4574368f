#pragma once
// Line reader over an export held in memory. A line is cut to 255
// characters (the rest of that line is skipped, so nothing after it is lost)
// and ends at its first zero byte. Every line read moves forward by at least
// one byte, so no reader can loop without progress.

#include <cstddef>

namespace qvAse {

class aseStream {
public:
    static constexpr std::size_t kMaxLine = 255;

    aseStream() = default;
    aseStream(const char* text, std::size_t size) { reset(text, size); }

    void reset(const char* text, std::size_t size);
    bool good() const { return text_ != nullptr; }
    bool eof() const { return pos_ >= size_; }

    // Reads the next line into line(); false (and an empty line) at the end.
    bool readLine();
    const char* line() const { return line_; }
    std::size_t lineNumber() const { return lineNumber_; }

private:
    const char* text_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    std::size_t lineNumber_ = 0;
    char line_[kMaxLine + 1] = {};
};

} // namespace qvAse
