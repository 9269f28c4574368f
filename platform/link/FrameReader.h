#pragma once
// The receiving half of one connection: collects the bytes as they are read
// and hands out whole frames, each with the time its last byte was read. A
// partial frame at the end waits for the rest until no byte has come for
// kPartialFrameStallMs; the caller judges that only after reading whatever
// has arrived, so a pause of the reader never costs a frame whose bytes came.
// Not thread-safe: one reader per connection, used by one thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/link/FrameCodec.h"

namespace kelvane::link {

// A frame header whose body has not grown for this long is taken to be
// garbage that happened to look like a header, and scanning resumes behind it.
constexpr int kPartialFrameStallMs = 500;

struct ReaderStats {
    std::uint64_t bytesIn = 0;
    std::uint64_t messagesIn = 0;
    std::uint64_t heartbeatsIn = 0;
    std::uint64_t hellosIn = 0;
    std::uint64_t bytesSkipped = 0;  // garbage and bad frames
    std::uint64_t framesRejected = 0;
};

class FrameReader {
public:
    using Clock = std::chrono::steady_clock;

    // Bytes read from the connection at time `at`.
    void append(const std::uint8_t* data, std::size_t size, Clock::time_point at);

    // The next whole frame (messages, heartbeats and hellos alike) into
    // `frame`; false when none is complete. `ended`: no more bytes can come,
    // so a partial frame is garbage at once. `frame.payload` stays valid
    // until the next call of append, next or clear.
    bool next(Clock::time_point now, bool ended, Frame& frame);

    // When the frame last returned by next had all its bytes.
    Clock::time_point arrival() const { return arrival_; }
    // When a partial frame at the end will be judged; false when there is none.
    bool partialDeadline(Clock::time_point& at) const;
    std::size_t buffered() const { return rx_.size() - start_; }
    const ReaderStats& stats() const { return stats_; }
    void clear();

private:
    struct Chunk {
        std::uint64_t end;  // stream offset just past the chunk
        Clock::time_point at;
    };
    Clock::time_point timeOf(std::uint64_t end);

    std::vector<std::uint8_t> rx_;
    std::size_t start_ = 0;       // first unread byte in rx_
    std::uint64_t consumed_ = 0;  // stream offset of rx_[start_]
    std::deque<Chunk> chunks_;
    Clock::time_point lastByte_{};
    Clock::time_point arrival_{};
    ReaderStats stats_;
};

} // namespace kelvane::link
