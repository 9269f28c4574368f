// The host link's frame scanner and message decoder on arbitrary bytes.
// The first byte chooses how the rest is cut into reads and which protocol
// generation decodes; the scanner must never read outside what it was given,
// always make progress, and every record it yields must decode safely.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/link/FrameCodec.h"
#include "game/feedback/HostMessageDecoder.h"

namespace {
struct NullSink : kelvane::HostMessageSink {
    void command(std::uint16_t) override {}
    void windowOrder(bool) override {}
    void masterVolume(float) override {}
    void soundVolume(const char*, float) override {}
    void nitroLimit(float) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::size_t piece = 1 + (data[0] & 0x3F);
    const bool legacy = data[0] & 0x40;
    ++data;
    --size;
    kelvane::ChannelThresholds thresholds = kelvane::initialChannelThresholds();
    NullSink sink;
    std::vector<std::uint8_t> buffer;
    std::uint8_t record[kelvane::link::kMessageRecordBytes];
    for (std::size_t at = 0; at < size || !buffer.empty();) {
        const std::size_t n = std::min(piece, size - at);
        buffer.insert(buffer.end(), data + at, data + at + n);
        at += n;
        // Heap copy of exactly the unread bytes, so that a read past them is caught.
        std::vector<std::uint8_t> exact(buffer);
        const auto r = kelvane::link::scanFrame(exact.data(), exact.size());
        if (r.consumed > exact.size()) __builtin_trap();
        if (r.status == kelvane::link::ScanStatus::Frame) {
            record[0] = r.frame.code;
            record[1] = r.frame.count;
            record[2] = record[3] = 0;
            if (r.frame.payloadBytes) std::memcpy(record + 4, r.frame.payload, r.frame.payloadBytes);
            kelvane::decodeHostMessage(record, 4u + r.frame.payloadBytes, legacy, thresholds, sink);
        }
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<long>(r.consumed));
        if (at >= size && (r.status == kelvane::link::ScanStatus::NeedMore)) {
            // End of input: a partial frame can never complete; drop its first byte as the link does.
            if (buffer.empty()) break;
            buffer.erase(buffer.begin());
        }
    }
    return 0;
}
