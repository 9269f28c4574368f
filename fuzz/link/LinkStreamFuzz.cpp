// The host side's read loop (CommMessageCheck / CommReceiveMessage, over the
// link's frame reader) on a byte stream that arrives in pieces. The stream comes through a
// pseudo-terminal opened as the link's serial device, so every byte takes
// the path a real one takes; closing the terminal at the end is the peer
// going away, after which every whole frame must still come out.
//
// Input: byte 0 = mode (bit 0) and the number of piece sizes - 1 (bits 1-2);
// then that many piece sizes - 1, used in turn to cut the stream (into at
// most kMaxPieces: the terminal hands bytes on from a kernel thread, and the
// wait for each piece is most of the time a run takes). The rest is the
// stream (raw mode: every message read must be a frame that stands in it, in
// order) or records of frames (LinkStreams.h; every message must come out,
// exactly and in order, whatever the pieces).
#include "platform/link/CommLink.h"
#include "platform/link/FrameCodec.h"
#include "LinkStreams.h"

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
using kelvane::fuzz::Bytes;
using kelvane::fuzz::Message;
namespace link = kelvane::link;

// Everything the link has whole now.
void readAll(kelvane::CommLink* link, std::vector<Message>& got)
{
    std::uint8_t record[link::kMessageRecordBytes];
    while (kelvane::CommMessageCheck(link, -1)) {
        const int n = kelvane::CommReceiveMessage(link, -1, record, sizeof record);
        if (n < 4) __builtin_trap();  // a waiting message always fits the record
        got.push_back({record[0], record[1], Bytes(record + 4, record + n), false, 0});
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
    kelvane::fuzz::Input rest{data + 1 + pieces, data + size};
    std::vector<Message> expected;
    const Bytes stream = framesMode ? kelvane::fuzz::framesFrom(rest, expected) : Bytes(rest.at, rest.end);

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

    if (framesMode ? !kelvane::fuzz::sameMessages(got, expected, false)
                   : !kelvane::fuzz::allInStream(stream, got, true))
        __builtin_trap();
    return 0;
}
