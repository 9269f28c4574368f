/*
 * Keeps the unread bytes of a stream in rx_ and cuts frames from them with scanFrame. append
 * records where each chunk ends as an offset in the stream, next moves start_ and consumed_ on
 * together, and timeOf matches a frame's end against those offsets to find its arrival time.
 */
#include "platform/link/FrameReader.h"

namespace kelvane::link {

void FrameReader::append(const std::uint8_t* data, std::size_t size, Clock::time_point at)
{
    if (size == 0) return;
    // Shifting only when at least half is used up keeps the copying in proportion to the bytes
    // consumed.
    if (start_ > 0 && start_ * 2 >= rx_.size()) {
        rx_.erase(rx_.begin(), rx_.begin() + static_cast<long>(start_));
        start_ = 0;
    }
    rx_.insert(rx_.end(), data, data + size);
    const std::uint64_t end = consumed_ + (rx_.size() - start_);
    chunks_.push_back({end, at});
    lastByte_ = at;
    stats_.bytesIn += size;
}

// Chunks ending at 10 and 25 give a frame that ends at 18 the second one's time. That chunk stays,
// as the next frame may end in it too.
FrameReader::Clock::time_point FrameReader::timeOf(std::uint64_t end)
{
    while (!chunks_.empty() && chunks_.front().end < end) chunks_.pop_front();
    return chunks_.empty() ? lastByte_ : chunks_.front().at;
}

bool FrameReader::next(Clock::time_point now, bool ended, Frame& frame)
{
    for (;;) {
        const std::size_t avail = rx_.size() - start_;
        if (avail == 0) return false;
        const ScanResult r = scanFrame(rx_.data() + start_, avail);
        stats_.bytesSkipped += r.skipped;
        stats_.framesRejected += r.rejected;
        start_ += r.consumed;
        consumed_ += r.consumed;
        if (r.status == ScanStatus::Frame) {
            frame = r.frame;
            arrival_ = timeOf(consumed_);
            if (frame.kind == FrameKind::Message) ++stats_.messagesIn;
            else if (frame.kind == FrameKind::Heartbeat) ++stats_.heartbeatsIn;
            else ++stats_.hellosIn;
            return true;
        }
        if (start_ == rx_.size()) return false;
        // A partial frame: wait for the rest unless it cannot come or has
        // stopped coming.
        if (!ended && now - lastByte_ < std::chrono::milliseconds(kPartialFrameStallMs)) return false;
        // One byte goes and the rest is scanned again, since a whole frame may follow the false
        // header.
        ++start_;
        ++consumed_;
        ++stats_.bytesSkipped;
    }
}

bool FrameReader::partialDeadline(Clock::time_point& at) const
{
    if (rx_.size() == start_) return false;
    at = lastByte_ + std::chrono::milliseconds(kPartialFrameStallMs);
    return true;
}

void FrameReader::clear()
{
    // Offsets restart at 0, so the chunks must go too; stats_ runs on across connections.
    rx_.clear();
    start_ = 0;
    consumed_ = 0;
    chunks_.clear();
}

} // namespace kelvane::link
