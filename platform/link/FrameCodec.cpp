/*
 * Turns messages into link frames and finds such frames again in a run of received bytes. The
 * encoders append to the caller's vector, and the current-generation ones share encodeCurrent,
 * which fills in the length and the check. In the other direction scanFrame walks the bytes until
 * it meets a frame whose header, check and count agree, and reports how far it got. Nothing is
 * remembered between calls: the caller drops the consumed bytes and scans again from there.
 */
#include "platform/link/FrameCodec.h"

#include <array>

namespace kelvane::link {
namespace {

// Entry i is what eight shifts make of byte i in the high half of the register. For i = 1 the bit
// reaches 0x8000 after seven shifts, and the eighth yields 0x1021.
constexpr std::array<std::uint16_t, 256> makeCrc16Table()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t c = static_cast<std::uint16_t>(i << 8);
        for (int b = 0; b < 8; ++b)
            c = static_cast<std::uint16_t>((c & 0x8000) ? (c << 1) ^ 0x1021 : (c << 1));
        table[i] = c;
    }
    return table;
}
constexpr auto kCrc16Table = makeCrc16Table();

void putU16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void encodeCurrent(std::vector<std::uint8_t>& out, FrameKind kind, std::uint8_t code,
                   std::uint8_t count, const std::uint8_t* payload, std::size_t payloadBytes)
{
    const std::size_t start = out.size();
    out.push_back(kSync0);
    out.push_back(kSyncCurrent);
    out.push_back(static_cast<std::uint8_t>(kind));
    out.push_back(code);
    out.push_back(count);
    putU16(out, static_cast<std::uint16_t>(payloadBytes));
    if (payloadBytes) out.insert(out.end(), payload, payload + payloadBytes);
    // The check leaves out the two sync bytes, and start keeps it to this frame when out already
    // holds others. A heartbeat is checked over 5 bytes and comes to 9 in all.
    putU16(out, crc16(out.data() + start + 2, out.size() - start - 2));
}

} // namespace

std::uint16_t crc16(const std::uint8_t* data, std::size_t size, std::uint16_t crc)
{
    for (std::size_t i = 0; i < size; ++i)
        crc = static_cast<std::uint16_t>((crc << 8) ^ kCrc16Table[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

std::uint8_t crc8(const std::uint8_t* data, std::size_t size)
{
    std::uint8_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b)
            crc = static_cast<std::uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x07 : (crc << 1));
    }
    return crc;
}

// For code 200 a count of 16 means 16 words, but 17 means only 2: the mask and one float. The
// largest count, 255, gives 240 words or 960 bytes, within kMaxPayloadBytes.
std::size_t payloadWordsFor(std::uint8_t code, std::uint8_t count)
{
    if (code < 160) return 0;
    return count <= 16 ? count : 1u + (count - 16u);
}

bool encodeMessage(std::vector<std::uint8_t>& out, std::uint8_t code, std::uint8_t count,
                   const std::uint8_t* payload, std::size_t payloadBytes)
{
    // Refused before anything is appended, so out stays as it was; the limit also keeps the length
    // within its 16-bit field.
    if (payloadBytes > kMaxPayloadBytes) return false;
    encodeCurrent(out, FrameKind::Message, code, count, payload, payloadBytes);
    return true;
}

void encodeHeartbeat(std::vector<std::uint8_t>& out)
{
    encodeCurrent(out, FrameKind::Heartbeat, 0, 0, nullptr, 0);
}

void encodeHello(std::vector<std::uint8_t>& out)
{
    encodeCurrent(out, FrameKind::Hello, 0, 0, nullptr, 0);
}

void encodeLegacy(std::vector<std::uint8_t>& out, std::uint8_t code, std::uint8_t value)
{
    const std::uint8_t body[2] = {code, value};
    out.push_back(kSync0);
    out.push_back(kSyncLegacy);
    out.push_back(code);
    out.push_back(value);
    out.push_back(crc8(body, 2));
}

namespace {

// Whether a whole frame with a good check starts anywhere in data[from..size).
bool wholeFrameFrom(const std::uint8_t* data, std::size_t from, std::size_t size)
{
    for (std::size_t j = from; j + 1 < size; ++j) {
        if (data[j] != kSync0) continue;
        const std::uint8_t* f = data + j;
        const std::size_t left = size - j;
        if (f[1] == kSyncLegacy && left >= kLegacyFrameBytes && crc8(f + 2, 2) == f[4]) return true;
        if (f[1] != kSyncCurrent || left < kCurrentHeaderBytes) continue;
        const std::size_t len = f[5] | (static_cast<std::size_t>(f[6]) << 8);
        const std::size_t total = kCurrentHeaderBytes + len + kCrcBytes;
        if (len > kMaxPayloadBytes || left < total) continue;
        // Looser than scanFrame, which still judges kind and count when it gets there.
        if (crc16(f + 2, kCurrentHeaderBytes - 2 + len) == static_cast<std::uint16_t>(f[total - 2] | (f[total - 1] << 8)))
            return true;
    }
    return false;
}

} // namespace

ScanResult scanFrame(const std::uint8_t* data, std::size_t size)
{
    ScanResult r;
    std::size_t i = 0;
    // Only one byte is given up at a time, because a real frame may begin inside what looked like
    // one.
    auto skipOne = [&] { ++i; ++r.skipped; };
    while (i < size) {
        if (data[i] != kSync0) {
            skipOne();
            continue;
        }
        const std::size_t left = size - i;
        // A lone sync byte at the end may be the first half of a pair, so it stays for the next
        // call.
        if (left < 2) break;
        const std::uint8_t* f = data + i;
        if (f[1] == kSyncLegacy) {
            if (left < kLegacyFrameBytes) break;
            if (crc8(f + 2, 2) != f[4]) {
                skipOne();
                continue;
            }
            r.status = ScanStatus::Frame;
            r.frame = Frame{FrameKind::Message, true, f[2], f[3], nullptr, 0};
            r.consumed = i + kLegacyFrameBytes;
            return r;
        }
        if (f[1] != kSyncCurrent) {
            skipOne();
            continue;
        }
        if (left < kCurrentHeaderBytes) break;
        const auto kind = static_cast<FrameKind>(f[2]);
        const std::size_t len = f[5] | (static_cast<std::size_t>(f[6]) << 8);
        // Checked before waiting for the body: a garbage length such as 60000 would otherwise hold
        // up the scan for bytes that may never come.
        const bool headerOk = (kind == FrameKind::Message && len <= kMaxPayloadBytes) ||
                              ((kind == FrameKind::Heartbeat || kind == FrameKind::Hello) && len == 0);
        if (!headerOk) {
            skipOne();
            continue;
        }
        const std::size_t total = kCurrentHeaderBytes + len + kCrcBytes;
        if (left < total) {
            // A header whose body has not all come yet; but when a whole,
            // checked frame already stands inside that body, this header was
            // garbage that looked like one, and waiting would hold that frame back.
            if (wholeFrameFrom(data, i + 1, size)) {
                skipOne();
                continue;
            }
            break;
        }
        const std::uint16_t want = static_cast<std::uint16_t>(f[total - 2] | (f[total - 1] << 8));
        if (crc16(f + 2, kCurrentHeaderBytes - 2 + len) != want) {
            skipOne();
            continue;
        }
        // With code 200 and count 4 the payload must hold 16 bytes; 12 are rejected, while a
        // longer one passes. The good check vouches for the frame's length, so it is skipped
        // whole.
        if (kind == FrameKind::Message && len < 4 * payloadWordsFor(f[3], f[4])) {
            // Intact but self-contradictory: its count would read past its end.
            i += total;
            r.skipped += total;
            ++r.rejected;
            continue;
        }
        r.status = ScanStatus::Frame;
        r.frame = Frame{kind, false, f[3], f[4], len ? f + kCurrentHeaderBytes : nullptr,
                        static_cast<std::uint16_t>(len)};
        r.consumed = i + total;
        return r;
    }
    r.status = ScanStatus::NeedMore;
    // Stops at the first byte still undecided, so a partial frame is not among the bytes the
    // caller drops.
    r.consumed = i;
    return r;
}

} // namespace kelvane::link
