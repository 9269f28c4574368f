/*
 * Carries framed messages between two games over one Channel, either opened by CommConnect or
 * taken from a listener by CommAccept; both end in attach, which resets the state, sends a hello
 * and starts the heartbeat thread. Outgoing frames are appended to `tx` under sendMutex and
 * written as far as the channel takes them; the rest leaves on a later send, poll or beat.
 * Incoming bytes go through the FrameReader and wait in `pending`, one message at a time, until
 * CommReceiveMessage copies it out. CommDisconnect stops the thread before it takes the channel
 * away, so the thread never sees a destroyed one.
 */
#include "platform/link/CommLink.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/link/Channel.h"
#include "settings/ComPorts.h"
#include "platform/link/FrameCodec.h"
#include "platform/link/FrameReader.h"

using Clock = std::chrono::steady_clock;

namespace kelvane {

// The caller's thread and the heartbeat thread share this. `peerGone` is atomic because both read
// and set it; the output queue needs sendMutex; the receiving fields have no lock and belong to
// the caller's thread.
struct CommLink {
    std::unique_ptr<link::Channel> channel;
    bool legacy = false;
    unsigned options = 0;

    // Receiving: the caller's thread only.
    link::FrameReader reader;
    bool haveFrame = false;  // `pending` is a whole message, not yet handed out
    link::Frame pending;
    Clock::time_point lastRx;
    bool peerBeats = false;  // the peer has sent a heartbeat or a hello on this link

    // Set by a read that saw the end, by a failed write, or by silence.
    std::atomic<bool> peerGone{false};

    // Sending: shared with the heartbeat thread.
    std::mutex sendMutex;
    // Bytes from `txStart` on are still unsent. The front is not erased after each partial write;
    // both are reset once everything has gone.
    std::vector<std::uint8_t> tx;
    std::size_t txStart = 0;

    std::thread heartbeat;
    // Guards `beatStop` alone. The heartbeat thread takes sendMutex while holding this one, so
    // code that holds sendMutex must not take it or wait for the thread to end.
    std::mutex beatMutex;
    std::condition_variable beatWake;
    bool beatStop = false;
};

namespace {

constexpr std::size_t kReadChunk = 16 * 1024;
// Bound on what one poll reads, so a flood cannot hold up a frame.
constexpr std::size_t kMaxReadPerPoll = 512 * 1024;
// A peer that stops reading while we keep sending is treated as gone.
constexpr std::size_t kMaxQueuedOutput = 1024 * 1024;
constexpr int kGoodbyeFlushMs = 200;
constexpr int kGoodbyeDrainMs = 300;

int msSince(Clock::time_point t)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// Caller holds sendMutex.
void flushLocked(CommLink* l)
{
    // Writes until the queue is empty, the channel would block (0) or it is dead (-1). After a
    // block the remainder stays queued and is not an error.
    while (l->channel && l->txStart < l->tx.size()) {
        const long n = l->channel->writeSome(l->tx.data() + l->txStart, l->tx.size() - l->txStart);
        if (n < 0) {
            l->peerGone = true;
            break;
        }
        if (n == 0) break;
        l->txStart += static_cast<std::size_t>(n);
    }
    if (l->txStart == l->tx.size()) {
        l->tx.clear();
        l->txStart = 0;
    }
}

// Returns 0 once the bytes are queued, even if none has left yet, and -1 when the link is down or
// has just failed.
int queueAndFlush(CommLink* l, const std::vector<std::uint8_t>& bytes)
{
    std::lock_guard<std::mutex> lock(l->sendMutex);
    if (!l->channel || l->peerGone) return -1;
    // Counts unsent bytes only. Going over the limit marks the peer as gone instead of dropping
    // this one frame, so a later frame cannot arrive with an earlier one missing.
    if (l->tx.size() - l->txStart + bytes.size() > kMaxQueuedOutput) {
        l->peerGone = true;
        return -1;
    }
    l->tx.insert(l->tx.end(), bytes.begin(), bytes.end());
    flushLocked(l);
    return l->peerGone ? -1 : 0;
}

void heartbeatLoop(CommLink* l)
{
    std::unique_lock<std::mutex> lock(l->beatMutex);
    // wait_for gives false when the interval has passed without a stop, which sends a beat, and
    // true as soon as `beatStop` is set. The predicate also covers a stop that was set before the
    // wait began.
    while (!l->beatWake.wait_for(lock, std::chrono::milliseconds(kHeartbeatIntervalMs),
                                 [l] { return l->beatStop; })) {
        std::vector<std::uint8_t> beat;
        link::encodeHeartbeat(beat);
        std::lock_guard<std::mutex> send(l->sendMutex);
        // Queued output already tells the peer we are here; only add a beat to an idle link.
        if (l->txStart == l->tx.size()) l->tx.insert(l->tx.end(), beat.begin(), beat.end());
        flushLocked(l);
    }
}

void startHeartbeat(CommLink* l)
{
    l->beatStop = false;
    l->heartbeat = std::thread(heartbeatLoop, l);
}

void stopHeartbeat(CommLink* l)
{
    if (!l->heartbeat.joinable()) return;
    {
        // Setting the flag under the mutex keeps the wake from falling between the thread's test
        // and its sleep, which would delay the join by a whole interval.
        std::lock_guard<std::mutex> lock(l->beatMutex);
        l->beatStop = true;
    }
    l->beatWake.notify_all();
    l->heartbeat.join();
}

// Takes ownership of `channel`. No heartbeat thread may be running: the callers ensure it by
// disconnecting first or by refusing a link that already has a channel.
void attach(CommLink* l, link::Channel* channel)
{
    l->channel.reset(channel);
    l->reader.clear();
    l->haveFrame = false;
    l->peerBeats = false;
    l->peerGone = false;
    // Starts the silence clock at the connection, so that time spent before it is not held against
    // the peer.
    l->lastRx = Clock::now();
    {
        std::lock_guard<std::mutex> lock(l->sendMutex);
        l->tx.clear();
        l->txStart = 0;
        link::encodeHello(l->tx);
        flushLocked(l);
    }
    // Comes last, so that the thread starts on a finished state and the hello is ahead of any beat
    // in the queue.
    startHeartbeat(l);
}

void readInput(CommLink* l)
{
    if (!l->channel || l->peerGone) return;
    std::uint8_t chunk[kReadChunk];
    std::size_t total = 0;
    const Clock::time_point now = Clock::now();
    while (total < kMaxReadPerPoll) {
        const long n = l->channel->readSome(chunk, sizeof chunk);
        if (n < 0) l->peerGone = true;
        if (n <= 0) break;
        l->reader.append(chunk, static_cast<std::size_t>(n), now);
        total += static_cast<std::size_t>(n);
    }
    // Silence is judged only after a read that brought nothing, so bytes that waited while the
    // caller paused count as life. Until a peer has sent a heartbeat or hello, silence is not held
    // against it.
    if (total) l->lastRx = now;
    else if (l->peerBeats && msSince(l->lastRx) > kSilenceTimeoutMs) l->peerGone = true;  // a frozen peer or a pulled cable
}

// Moves the next message into `pending` and passes over heartbeats and hellos, which only prove
// that the peer sends them. A message not yet handed out is left alone, so later ones stay in the
// reader.
bool findFrame(CommLink* l)
{
    link::Frame f;
    while (!l->haveFrame && l->reader.next(Clock::now(), l->peerGone, f)) {
        if (f.kind != link::FrameKind::Message) {
            l->peerBeats = true;
            continue;
        }
        l->pending = f;
        l->haveFrame = true;
    }
    return l->haveFrame;
}

} // namespace

CommLink* CommObject() { return new CommLink; }

void CommObjectFree(CommLink* link)
{
    if (!link) return;
    CommDisconnect(link);
    delete link;
}

// `param` is the baud rate for "serial" and the TCP port for "ethernet". Returns 0 when connected,
// 1 for bad arguments or an unknown kind, 2 for an unusable port number or name, and 3 when the
// channel could not be opened. Past the first check any earlier connection is closed, even if the
// new one then fails.
int CommConnect(CommLink* link, const char* kind, const char* address, unsigned param, unsigned flags)
{
    if (!link || !kind || !address || !(flags & kCommFramed)) return 1;
    CommDisconnect(link);
    std::string error;
    link::Channel* channel = nullptr;
    if (std::strcmp(kind, "serial") == 0) {
        std::string path = address;
        if (path.size() > 3 && strncasecmp(address, "COM", 3) == 0) {
            const std::string digits = path.substr(3);
            // At most four digits reach stoi, so it cannot overflow: "COM12" asks for port 12,
            // while "COM3x" is refused. Names without the COM prefix are used as device paths.
            if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 4) return 2;
            path = comPortDevicePath(std::stoi(digits));
            if (path.empty()) return 2;
        }
        channel = link::Channel::openSerial(path, param, error);
    } else if (std::strcmp(kind, "ethernet") == 0) {
        if (param == 0 || param > 65535) return 2;
        const int timeout = (flags & kCommLocalPeer) ? kLocalConnectTimeoutMs : kRemoteConnectTimeoutMs;
        channel = link::Channel::connectTcp(address, static_cast<std::uint16_t>(param), timeout,
                                            link->options & kCommOptionNoDelay, error);
    } else {
        return 1;
    }
    if (!channel) return 3;
    attach(link, channel);
    return 0;
}

int CommSetLegacy(CommLink* link, int legacy, int)
{
    if (!link) return 1;
    link->legacy = legacy != 0;
    return 0;
}

int CommCommDTR(CommLink* link, int on)
{
    return link && link->channel && link->channel->setModemLine(TIOCM_DTR, on != 0) ? 0 : 1;
}

int CommCommRTS(CommLink* link, int on)
{
    return link && link->channel && link->channel->setModemLine(TIOCM_RTS, on != 0) ? 0 : 1;
}

// Read by CommConnect while it opens a TCP channel, so a change has no effect on a link that is
// already up.
void CommSetOptions(CommLink* link, unsigned options)
{
    if (link) link->options = options;
}

// Returns 1 when a message is waiting, without removing it. A timeout of 0 or less makes a single
// pass over what has already arrived.
int CommMessageCheck(CommLink* link, int timeoutMs)
{
    if (!link || !link->channel) return 0;
    if (link->haveFrame) return 1;
    {
        // A game that polls but sends nothing new still pushes out what an earlier write left
        // behind.
        std::lock_guard<std::mutex> lock(link->sendMutex);
        flushLocked(link);
    }
    // What has arrived is read before a partial frame is judged: a caller
    // that paused must not lose a frame whose bytes all came meanwhile.
    readInput(link);
    if (findFrame(link)) return 1;
    if (timeoutMs < 0) return 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!link->peerGone) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        // Sleeps in slices of at most kPartialFrameStallMs, so that the reader looks at a partial
        // frame again, and silence is judged, even when no byte arrives.
        link->channel->waitReadable(static_cast<int>(std::min<long long>(left, link::kPartialFrameStallMs)));
        readInput(link);
        if (findFrame(link)) return 1;
    }
    return 0;
}

int CommReceiveMessage(CommLink* link, int timeoutMs, void* buffer, int size)
{
    if (!link || !buffer || size < 0) return 0;
    if (!link->haveFrame && !CommMessageCheck(link, timeoutMs)) return 0;
    // The caller gets code, count, two zero bytes and then the payload: 8 payload bytes need a
    // buffer of 12. If the buffer is too small, 0 is returned and the message is still removed, so
    // one that is too large cannot block those behind it.
    const std::size_t n = 4 + link->pending.payloadBytes;
    const bool fits = n <= static_cast<std::size_t>(size);
    if (fits) {
        auto* out = static_cast<std::uint8_t*>(buffer);
        out[0] = link->pending.code;
        out[1] = link->pending.count;
        out[2] = 0;
        out[3] = 0;
        if (link->pending.payloadBytes) std::memcpy(out + 4, link->pending.payload, link->pending.payloadBytes);
    }
    link->haveFrame = false;
    findFrame(link);  // so that "up" stays true while more are waiting after the peer left
    return fits ? static_cast<int>(n) : 0;
}

// Fills the two bytes that CommSendMessage reads back as code and count; the result is the length
// written, or 0 when they do not fit.
int CommBuildMessage(CommLink*, void* buffer, int size, int code, int value, int, int)
{
    if (!buffer || size < 2) return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    out[0] = static_cast<std::uint8_t>(code);
    out[1] = static_cast<std::uint8_t>(value);
    return 2;
}

// `buffer` must hold at least two bytes; the length argument is not looked at.
int CommSendMessage(CommLink* link, const void* buffer, int)
{
    if (!link || !buffer) return -1;
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    std::vector<std::uint8_t> frame;
    if (link->legacy) link::encodeLegacy(frame, in[0], in[1]);
    else link::encodeMessage(frame, in[0], in[1], nullptr, 0);
    return queueAndFlush(link, frame);
}

int CommSendFrame(CommLink* link, std::uint8_t code, std::uint8_t count, const void* payload,
                  std::size_t payloadBytes)
{
    if (!link) return -1;
    std::vector<std::uint8_t> frame;
    // The legacy form takes just the code and the count, so the payload stays behind on such a
    // link.
    if (link->legacy) {
        link::encodeLegacy(frame, code, count);
    } else if (!link::encodeMessage(frame, code, count, static_cast<const std::uint8_t*>(payload), payloadBytes)) {
        return -1;
    }
    return queueAndFlush(link, frame);
}

int CommSendFloats(CommLink* link, std::uint8_t code, const float* floats, int n)
{
    // The count travels in one byte, hence the limit of 255.
    if (!link || n < 0 || n > 255) return -1;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n) * 4);
    for (int i = 0; i < n; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, &floats[i], 4);
        // Lowest byte first, whatever the machine's own order: 1.0f is 0x3F800000 and goes out as
        // 00 00 80 3F.
        for (int b = 0; b < 4; ++b) bytes[static_cast<std::size_t>(i) * 4 + b] = static_cast<std::uint8_t>(bits >> (8 * b));
    }
    return CommSendFrame(link, code, static_cast<std::uint8_t>(n), bytes.data(), bytes.size());
}

// The bytes are queued as given, with no frame put around them, but share the queue and its limit
// with framed messages.
int CommSendRaw(CommLink* link, const void* bytes, std::size_t size)
{
    if (!link || (!bytes && size)) return -1;
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    return queueAndFlush(link, std::vector<std::uint8_t>(b, b + size));
}

// Does nothing without a channel, so it may be called repeatedly. With one it can block for
// roughly half a second: up to about 200 ms to flush and 300 ms to drain.
int CommDisconnect(CommLink* link)
{
    if (!link || !link->channel) return 0;
    stopHeartbeat(link);
    // Let what we said last (the goodbye) leave before the connection closes,
    // and read until the peer closes too, so that unread input does not turn
    // our close into a reset that could discard it at the peer.
    for (int waited = 0; waited < kGoodbyeFlushMs && !link->peerGone; waited += 10) {
        std::lock_guard<std::mutex> lock(link->sendMutex);
        flushLocked(link);
        if (link->tx.empty()) break;
        link->channel->waitWritable(10);
    }
    if (link->channel->kind() == link::ChannelKind::Tcp) {
        link->channel->shutdownSend();
        std::uint8_t sink[4096];
        const auto until = Clock::now() + std::chrono::milliseconds(kGoodbyeDrainMs);
        // A gap of 20 ms without input ends the drain as well, so a quiet peer does not cost the
        // full time.
        while (Clock::now() < until && link->channel->waitReadable(20)) {
            if (link->channel->readSome(sink, sizeof sink) < 0) break;
        }
    }
    link->channel.reset();
    link->reader.clear();
    link->haveFrame = false;
    link->peerGone = false;
    std::lock_guard<std::mutex> lock(link->sendMutex);
    link->tx.clear();
    link->txStart = 0;
    return 0;
}

// A message already found keeps the link up after the peer has left, so a loop that runs while the
// link is up still receives the last ones.
bool CommLinkUp(const CommLink* link)
{
    return link && link->channel && (!link->peerGone || link->haveFrame);
}

CommStats CommGetStats(const CommLink* link)
{
    if (!link) return {};
    const link::ReaderStats& r = link->reader.stats();
    CommStats s;
    s.bytesIn = r.bytesIn;
    s.messagesIn = r.messagesIn;
    s.heartbeatsIn = r.heartbeatsIn;
    s.hellosIn = r.hellosIn;
    s.bytesSkipped = r.bytesSkipped;
    s.framesRejected = r.framesRejected;
    return s;
}

struct CommListener {
    int fd = -1;
    std::uint16_t port = 0;
};

// Listens on the first resolved address that can be bound; a null or empty host means every local
// interface. Returns nullptr when none works. The caller frees the result with CommListenerFree.
CommListener* CommListen(const char* host, std::uint16_t port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host && *host ? host : nullptr, service.c_str(), &hints, &found) != 0) return nullptr;
    CommListener* result = nullptr;
    for (addrinfo* a = found; a && !result; a = a->ai_next) {
        int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        int one = 1;
        // Lets a restarted host bind its port again while connections from the last run are still
        // in TIME_WAIT.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (bind(fd, a->ai_addr, a->ai_addrlen) != 0 || listen(fd, 4) != 0) {
            ::close(fd);
            continue;
        }
        sockaddr_storage bound{};
        socklen_t len = sizeof bound;
        // Asks for the port actually bound, since port 0 lets the system choose one.
        getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
        result = new CommListener;
        result->fd = fd;
        result->port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                         : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    }
    freeaddrinfo(found);
    return result;
}

std::uint16_t CommListenerPort(const CommListener* listener) { return listener ? listener->port : 0; }

// Returns 0 with the link attached, 1 for a missing argument or a link that still has a channel, 2
// when nobody came in time, and 3 when the accept failed.
int CommAccept(CommListener* listener, CommLink* link, int timeoutMs)
{
    if (!listener || !link || link->channel) return 1;
    pollfd p{listener->fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return 2;
    // The flags are given again because on Linux an accepted socket does not inherit them from the
    // listener, and Channel relies on non-blocking reads and writes.
    const int fd = accept4(listener->fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return 3;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    link::watchTcpPeer(fd);
    attach(link, new link::Channel(fd, link::ChannelKind::Tcp));
    return 0;
}

// Links already accepted have descriptors of their own and stay connected.
void CommListenerFree(CommListener* listener)
{
    if (!listener) return;
    ::close(listener->fd);
    delete listener;
}

} // namespace kelvane
