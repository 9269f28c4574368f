#pragma once
// The bytes of the host link on the wire: two frame types, one per protocol
// generation, both starting with a two-byte sync so that a reader can find
// the next frame after garbage. docs/host-link.md is the reference.
//
//   current:  A5 4B kind code count lenLo lenHi payload[len] crcLo crcHi
//             crc = CRC-16/CCITT-FALSE over kind..payload
//   legacy:   A5 4C code value crc8        crc8 = CRC-8 (poly 07) over code, value

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvane::link {

constexpr std::uint8_t kSync0 = 0xA5;
constexpr std::uint8_t kSyncCurrent = 0x4B;
constexpr std::uint8_t kSyncLegacy = 0x4C;

constexpr std::size_t kCurrentHeaderBytes = 7;
constexpr std::size_t kCrcBytes = 2;
constexpr std::size_t kLegacyFrameBytes = 5;

// A received message is handed over as code, count, two zero bytes and the
// payload, so the payload may fill at most this much of a 1600-byte record.
constexpr std::size_t kMessageRecordBytes = 1600;
constexpr std::size_t kMaxPayloadBytes = kMessageRecordBytes - 4;

enum class FrameKind : std::uint8_t {
    Message = 1,    // a host message: code, count, payload
    Heartbeat = 2,  // keeps a quiet link alive; never reaches the caller
    Hello = 3,      // the sender has just opened the link (a serial peer may have restarted)
};

struct Frame {
    FrameKind kind = FrameKind::Message;
    bool legacy = false;  // arrived as a legacy frame (count holds the value byte)
    std::uint8_t code = 0;
    std::uint8_t count = 0;
    const std::uint8_t* payload = nullptr;  // points into the scanned bytes
    std::uint16_t payloadBytes = 0;
};

// 32-bit words a current-generation message with this code and count
// carries: none below code 160, `count` floats up to 16, and beyond 16 a
// channel mask plus count - 16 floats.
std::size_t payloadWordsFor(std::uint8_t code, std::uint8_t count);

// Appends one frame to `out`. Payloads longer than kMaxPayloadBytes are refused (false).
bool encodeMessage(std::vector<std::uint8_t>& out, std::uint8_t code, std::uint8_t count,
                   const std::uint8_t* payload, std::size_t payloadBytes);
void encodeHeartbeat(std::vector<std::uint8_t>& out);
void encodeHello(std::vector<std::uint8_t>& out);
void encodeLegacy(std::vector<std::uint8_t>& out, std::uint8_t code, std::uint8_t value);

enum class ScanStatus {
    Frame,     // `frame` is valid; `consumed` includes it
    NeedMore,  // no whole frame yet; `consumed` bytes before it were garbage
};

struct ScanResult {
    ScanStatus status = ScanStatus::NeedMore;
    std::size_t consumed = 0;  // bytes the caller may drop from the front
    std::size_t skipped = 0;   // of those, garbage or rejected frames
    std::size_t rejected = 0;  // whole frames dropped (bad CRC-valid contents)
    Frame frame;
};

// Looks for the first whole, valid frame in data[0..size). Never reads
// outside that range. Garbage, frames with a bad check and frames whose
// count claims more payload than they hold are skipped. A partial frame at
// the end is left in place (NeedMore) for the next call, unless a whole
// frame with a good check already stands inside the bytes it claims: then
// its header is taken for garbage.
ScanResult scanFrame(const std::uint8_t* data, std::size_t size);

std::uint16_t crc16(const std::uint8_t* data, std::size_t size, std::uint16_t crc = 0xFFFF);
std::uint8_t crc8(const std::uint8_t* data, std::size_t size);

} // namespace kelvane::link
