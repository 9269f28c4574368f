// The link's frame reader, the read loop of both ends (the game's I/O thread
// and the host side), on a stream that arrives in timed pieces. Time is the
// input's: a pause of 500 ms or more wakes the reader at the partial-frame
// deadline with nothing new, as the I/O thread wakes, so a header whose body
// stopped coming is judged garbage. At the end the stream is over.
//
// Input: byte 0 = mode (bit 0) and the number of piece shapes - 1 (bits 1-2);
// then for each shape two bytes: piece size - 1, pause before it in 4 ms
// steps; the shapes are used in turn. The rest is the stream (raw mode) or records of
// frames (frames mode, LinkStreams.h). Every message read must be a frame of
// the stream, in order, of the generation it came as; in frames mode with no
// pause that reaches the deadline, exactly the messages sent, each stamped
// with the time of the piece that brought its last byte.
#include "LinkStreams.h"
#include "platform/link/FrameReader.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using kelvane::fuzz::Bytes;
using kelvane::fuzz::Message;
namespace link = kelvane::link;
using Clock = link::FrameReader::Clock;

struct Got {
    Message message;
    Clock::time_point arrival;
};

void readAll(link::FrameReader& reader, Clock::time_point now, bool ended, std::vector<Got>& got)
{
    link::Frame f;
    while (reader.next(now, ended, f)) {
        if (f.kind != link::FrameKind::Message) continue;
        if (f.payloadBytes && !f.payload) __builtin_trap();
        got.push_back({{f.code, f.count, Bytes(f.payload, f.payload + f.payloadBytes), f.legacy, 0}, reader.arrival()});
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const bool framesMode = data[0] & 1;
    const std::size_t shapeCount = 1 + ((data[0] >> 1) & 3);
    if (size < 1 + 2 * shapeCount) return 0;
    struct PieceShape { std::size_t bytes; std::chrono::milliseconds pause; };
    std::vector<PieceShape> shapes;
    for (std::size_t i = 0; i < shapeCount; ++i)
        shapes.push_back({1u + data[1 + 2 * i], std::chrono::milliseconds(4 * data[2 + 2 * i])});
    kelvane::fuzz::Input rest{data + 1 + 2 * shapeCount, data + size};
    std::vector<Message> expected;
    const Bytes stream = framesMode ? kelvane::fuzz::framesFrom(rest, expected) : Bytes(rest.at, rest.end);

    link::FrameReader reader;
    std::vector<Got> got;
    std::vector<std::pair<std::size_t, Clock::time_point>> pieces;  // end offset, time
    Clock::time_point now{};
    const auto deadline = std::chrono::milliseconds(link::kPartialFrameStallMs);
    bool stalled = false;
    for (std::size_t at = 0, p = 0; at < stream.size(); ++p) {
        const PieceShape& s = shapes[p % shapes.size()];
        Clock::time_point due;
        if (s.pause >= deadline && reader.partialDeadline(due)) {
            if (due != now + deadline) __builtin_trap();
            readAll(reader, due, false, got);
            stalled = true;
        }
        now += s.pause;
        const std::size_t n = std::min(s.bytes, stream.size() - at);
        reader.append(stream.data() + at, n, now);
        at += n;
        pieces.emplace_back(at, now);
        readAll(reader, now, false, got);
        if (reader.buffered() > stream.size()) __builtin_trap();
    }
    readAll(reader, now, true, got);
    if (reader.buffered() != 0) __builtin_trap();  // an ended stream leaves nothing behind
    const link::ReaderStats& stats = reader.stats();
    if (stats.messagesIn != got.size() || stats.bytesIn != stream.size()) __builtin_trap();

    std::vector<Message> messages;
    for (const Got& g : got) messages.push_back(g.message);
    if (!kelvane::fuzz::allInStream(stream, messages, false)) __builtin_trap();
    if (framesMode && !stalled) {
        if (!kelvane::fuzz::sameMessages(messages, expected, true)) __builtin_trap();
        for (std::size_t i = 0, p = 0; i < got.size(); ++i) {
            while (pieces[p].first < expected[i].end) ++p;
            if (got[i].arrival != pieces[p].second) __builtin_trap();
        }
    }
    return 0;
}
