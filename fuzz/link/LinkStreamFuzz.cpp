// The link's own read loop (CommMessageCheck / CommReceiveMessage) over a
// byte stream that arrives in pieces. The stream comes through a
// pseudo-terminal opened as the link's serial device, so every byte takes
// the path a real one takes; closing the terminal at the end is the peer
// going away, after which every whole frame must still come out.
//
// Input: byte 0 = mode (bit 0) and the number of piece sizes - 1 (bits 1-2);
// then that many piece sizes - 1, used in turn to cut the stream (into at
// most kMaxPieces: the terminal hands bytes on from a kernel thread, and the
// wait for each piece is most of the time a run takes). The rest:
//  - raw mode: the stream itself. Every message read must be a frame that
//    stands in the stream, in the order they stand there.
//  - frames mode: records that become well-formed frames, with garbage free
//    of the sync byte between them. Every message must come out, exactly
//    and in order, whatever the pieces.
//      0 code count words...  a message (its words as its code and count need)
//      1 code value           a legacy frame
//      2                      a heartbeat (never reaches the reader)
//      3 n bytes...           n % 16 bytes of garbage
#include "platform/link/CommLink.h"
#include "platform/link/FrameCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kMaxPieces = 12;
using Bytes = std::vector<std::uint8_t>;
namespace link = kelvane::link;

struct Message {
    std::uint8_t code, count;
    Bytes payload;
    bool operator==(const Message& o) const { return code == o.code && count == o.count && payload == o.payload; }
};

struct Input {
    const std::uint8_t* at;
    const std::uint8_t* end;
    bool more() const { return at < end; }
    std::uint8_t next() { return at < end ? *at++ : 0; }
};

std::uint8_t noSync(std::uint8_t b) { return b == link::kSync0 ? b - 1 : b; }

Bytes framesFrom(Input in, std::vector<Message>& expected)
{
    Bytes stream;
    while (in.more()) {
        switch (in.next() % 4) {
        case 0: {
            Message m{noSync(in.next()), noSync(in.next()), {}};
            m.payload.resize(4 * link::payloadWordsFor(m.code, m.count));
            for (std::uint8_t& b : m.payload) b = noSync(in.next());
            link::encodeMessage(stream, m.code, m.count, m.payload.data(), m.payload.size());
            expected.push_back(std::move(m));
            break;
        }
        case 1: {
            Message m{noSync(in.next()), noSync(in.next()), {}};
            link::encodeLegacy(stream, m.code, m.count);
            expected.push_back(std::move(m));
            break;
        }
        case 2: link::encodeHeartbeat(stream); break;
        case 3:
            for (int n = in.next() % 16; n > 0; --n) stream.push_back(noSync(in.next()));
            break;
        }
    }
    return stream;
}

// Where the frame of `m` stands in `stream` at or after `from` (either
// generation when it carries no payload); the offset just past it, or 0.
std::size_t findFrame(const Bytes& stream, std::size_t from, const Message& m)
{
    std::vector<Bytes> forms(1);
    link::encodeMessage(forms[0], m.code, m.count, m.payload.data(), m.payload.size());
    if (m.payload.empty()) {
        forms.emplace_back();
        link::encodeLegacy(forms[1], m.code, m.count);
    }
    std::size_t best = 0;
    for (const Bytes& f : forms) {
        auto it = std::search(stream.begin() + static_cast<long>(from), stream.end(), f.begin(), f.end());
        if (it == stream.end()) continue;
        const std::size_t past = static_cast<std::size_t>(it - stream.begin()) + f.size();
        if (!best || past < best) best = past;
    }
    return best;
}

// Everything the link has whole now.
void readAll(kelvane::CommLink* link, std::vector<Message>& got)
{
    std::uint8_t record[link::kMessageRecordBytes];
    while (kelvane::CommMessageCheck(link, -1)) {
        const int n = kelvane::CommReceiveMessage(link, -1, record, sizeof record);
        if (n < 4) __builtin_trap();  // a waiting message always fits the record
        got.push_back({record[0], record[1], Bytes(record + 4, record + n)});
    }
}

bool waitIn(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    int r;
    while ((r = poll(&p, 1, ms)) < 0 && errno == EINTR) {}
    return r > 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const bool framesMode = data[0] & 1;
    const std::size_t pieces = 1 + ((data[0] >> 1) & 3);
    if (size < 1 + pieces) return 0;
    std::vector<std::size_t> piece;
    for (std::size_t i = 0; i < pieces; ++i) piece.push_back(1u + data[1 + i]);
    Input rest{data + 1 + pieces, data + size};
    std::vector<Message> expected;
    const Bytes stream = framesMode ? framesFrom(rest, expected) : Bytes(rest.at, rest.end);

    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char slave[64];
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, slave, sizeof slave) != 0)
        std::abort();
    kelvane::CommLink* link = kelvane::CommObject();
    if (kelvane::CommConnect(link, "serial", slave, 115200, kelvane::kCommFramed) != 0) std::abort();
    // A second opening of the terminal tells when written bytes have reached it.
    const int watch = open(slave, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (watch < 0) std::abort();

    std::vector<Message> got;
    for (std::size_t at = 0, p = 0; at < stream.size(); ++p) {
        const std::size_t left = stream.size() - at;
        const std::size_t n = p + 1 == kMaxPieces ? left : std::min(piece[p % piece.size()], left);
        if (write(master, stream.data() + at, n) != static_cast<ssize_t>(n)) std::abort();
        at += n;
        if (!waitIn(watch, 2000)) std::abort();
        readAll(link, got);
    }
    close(master);
    for (int rounds = 0; kelvane::CommLinkUp(link); ++rounds) {
        if (rounds > 100000) __builtin_trap();  // the link must notice the end and drain
        waitIn(watch, 10);
        readAll(link, got);
    }
    readAll(link, got);
    if (kelvane::CommGetStats(link).messagesIn != got.size()) __builtin_trap();
    kelvane::CommObjectFree(link);
    close(watch);

    if (framesMode) {
        if (got != expected) __builtin_trap();
    } else {
        std::size_t from = 0;
        for (const Message& m : got)
            if (!(from = findFrame(stream, from, m))) __builtin_trap();
    }
    return 0;
}
