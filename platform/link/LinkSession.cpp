#include "platform/link/LinkSession.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/link/Channel.h"
#include "settings/ComPorts.h"

namespace kelvane::link {
namespace {

using std::chrono::milliseconds;

constexpr std::size_t kReadChunk = 16 * 1024;
// Bound on what one pass reads, so that framing and heartbeats keep their turn.
constexpr std::size_t kMaxReadPerPass = 512 * 1024;
constexpr std::size_t kMaxEvents = 256;
constexpr int kGoodbyeFlushMs = 200;
constexpr int kGoodbyeDrainMs = 300;
// Re-check of a throttled link (the caller has not taken its messages).
constexpr int kThrottledPollMs = 10;

// "COM<n>" names a port by number; anything else is a device path.
std::string devicePath(const std::string& address)
{
    // COM3 in either case asks comPortDevicePath for port 3. COMx or more than four digits gives
    // an empty path, which attempt reports as no such port; the digit limit also keeps stoi in
    // range.
    if (address.size() > 3 && strncasecmp(address.c_str(), "COM", 3) == 0) {
        const std::string digits = address.substr(3);
        if (digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos) return {};
        return comPortDevicePath(std::stoi(digits));
    }
    return address;
}

} // namespace

LinkSession::LinkSession(LinkTarget target) : target_(std::move(target)), legacyOut_(target_.legacy)
{
    // The wake descriptor and nextAttempt_ must be set before the thread starts, as run uses both
    // from its first turn.
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    nextAttempt_ = Clock::now();
    thread_ = std::thread(&LinkSession::run, this);
}

LinkSession::~LinkSession()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake();
    if (thread_.joinable()) thread_.join();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void LinkSession::close()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Both flags are set under one lock, so a thread that sees stop_ also sees that it should
        // flush.
        stop_ = true;
        flushOnStop_ = true;
    }
    wake();
    if (thread_.joinable()) thread_.join();
}

void LinkSession::retryNow()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        retryRequested_ = true;
    }
    wake();
}

void LinkSession::setGreeting(std::uint8_t code, std::uint8_t value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    hasGreeting_ = true;
    greeting_[0] = code;
    greeting_[1] = value;
    // Before the peer is heard, frameInput queues the greeting instead. It sets alive_ under this
    // same lock, so the greeting is neither missed nor queued twice.
    if (alive_) {
        std::vector<std::uint8_t> frame;
        if (legacyOut_) encodeLegacy(frame, code, value);
        else encodeMessage(frame, code, value, nullptr, 0);
        queueFrameLocked(frame);
        wake();
    }
}

void LinkSession::send(std::uint8_t code, std::uint8_t value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) return;
    std::vector<std::uint8_t> frame;
    if (legacyOut_) encodeLegacy(frame, code, value);
    else encodeMessage(frame, code, value, nullptr, 0);
    queueFrameLocked(frame);
    wake();
}

void LinkSession::setLegacyOutput(bool legacy)
{
    std::lock_guard<std::mutex> lock(mutex_);
    legacyOut_ = legacy;
}

std::size_t LinkSession::takeMessages(std::vector<LinkMessage>& out, std::size_t max,
                                      const std::function<bool(const LinkMessage&)>& take)
{
    std::size_t n = 0;
    bool wasFull;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wasFull = messages_.size() >= kMaxQueuedMessages;
        // take runs with mutex_ held, so it must not call a method of this session that locks it,
        // and a slow one keeps the I/O thread waiting.
        while (n < max && !messages_.empty() && (!take || take(messages_.front()))) {
            out.push_back(std::move(messages_.front()));
            messages_.pop_front();
            ++n;
        }
    }
    if (wasFull && n) wake();  // room again: the thread may frame what it holds back
    return n;
}

void LinkSession::takeEvents(std::vector<LinkEvent>& out)
{
    std::lock_guard<std::mutex> lock(mutex_);
    out.insert(out.end(), std::make_move_iterator(events_.begin()), std::make_move_iterator(events_.end()));
    events_.clear();
}

ReaderStats LinkSession::stats() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return stats_;
}

void LinkSession::wake()
{
    const std::uint64_t one = 1;
    if (wakeFd_ >= 0) (void)!::write(wakeFd_, &one, sizeof one);
}

void LinkSession::drainWake()
{
    std::uint64_t n;
    while (::read(wakeFd_, &n, sizeof n) > 0) {
    }
}

int LinkSession::msUntil(Clock::time_point t) const
{
    const auto ms = std::chrono::duration_cast<milliseconds>(t - Clock::now()).count();
    // A time already past gives 0; the cap of a minute keeps the value within int, and callers
    // simply ask again on their next turn.
    return ms <= 0 ? 0 : static_cast<int>(std::min<long long>(ms, 60000));
}

void LinkSession::postEvent(LinkEventKind kind, std::string reason)
{
    // Takes mutex_ itself, so callers must have let go of it. Once kMaxEvents wait, new events are
    // dropped and the older ones kept.
    std::lock_guard<std::mutex> lock(mutex_);
    if (events_.size() < kMaxEvents) events_.push_back({kind, std::move(reason)});
}

// The caller holds mutex_. A frame goes in whole or not at all, so the limit cannot cut one short
// in the stream.
void LinkSession::queueFrameLocked(const std::vector<std::uint8_t>& bytes)
{
    if (tx_.size() + bytes.size() > kMaxQueuedOutput) return;  // the thread sees the backlog and gives up
    tx_.insert(tx_.end(), bytes.begin(), bytes.end());
}

void LinkSession::run()
{
    for (;;) {
        // Every wake asks the loop to look at the flags below again; a wake
        // left unread would cut short the next connect's wait.
        drainWake();
        bool stop, retry;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop = stop_;
            retry = retryRequested_;
            retryRequested_ = false;
        }
        if (stop) {
            bool flush;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                flush = flushOnStop_;
            }
            closeChannel(flush);
            return;
        }
        if (retry) {
            // No Lost event is posted for a connection closed this way, and the retry pause keeps
            // its length.
            closeChannel(false);
            nextAttempt_ = Clock::now();
        }
        if (channel_) {
            serve();
            continue;
        }
        if (const int wait = msUntil(nextAttempt_); wait > 0) {
            pollfd p{wakeFd_, POLLIN, 0};
            poll(&p, 1, wait);
            drainWake();
            continue;
        }
        attempt();
    }
}

void LinkSession::attempt()
{
    postEvent(LinkEventKind::Attempt);
    std::string error;
    Channel* channel = nullptr;
    if (target_.transport == Transport::Tcp) {
        const int timeout = target_.localPeer ? kLocalConnectTimeoutMs : kRemoteConnectTimeoutMs;
        if (target_.param == 0 || target_.param > 65535) error = "no such port";
        else channel = Channel::connectTcp(target_.address, static_cast<std::uint16_t>(target_.param), timeout,
                                           true, error, wakeFd_);
    } else {
        const std::string path = devicePath(target_.address);
        if (path.empty()) error = "no such port";
        // What waited in the device before the game first opened it is
        // stale; what a host sent after that is not, whenever we reopen.
        else channel = Channel::openSerial(path, target_.param, error, !openedBefore_);
    }
    if (!channel) {
        if (error == std::strerror(ECANCELED)) {
            nextAttempt_ = Clock::now();  // stopped or asked again: the loop decides
            return;
        }
        postEvent(LinkEventKind::Failed, error);
        nextAttempt_ = Clock::now() + milliseconds(retryMs_);
        retryMs_ = std::min(retryMs_ * 2, kMaxRetryMs);
        return;
    }
    channel_ = channel;
    openedBefore_ = true;
    reader_.clear();
    peerEnded_ = false;
    peerBeats_ = false;
    openedAt_ = Clock::now();
    lastHeard_ = openedAt_;
    lastSent_ = Clock::time_point{};
    if (target_.transport == Transport::Serial) {
        channel_->setModemLine(TIOCM_DTR, true);
        channel_->setModemLine(TIOCM_RTS, true);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tx_.clear();
        std::vector<std::uint8_t> hello;
        encodeHello(hello);
        queueFrameLocked(hello);
        open_ = true;
        alive_ = false;
    }
    postEvent(LinkEventKind::Opened);
}

void LinkSession::serve()
{
    const bool throttled = reader_.buffered() >= kMaxBufferedBytes;
    bool framingHeld;
    bool sending;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        framingHeld = messages_.size() >= kMaxQueuedMessages;
        sending = !tx_.empty();
    }
    Clock::time_point due = lastSent_ + milliseconds(kHeartbeatIntervalMs);
    if (peerBeats_) due = std::min(due, lastHeard_ + milliseconds(kSilenceTimeoutMs));
    if (Clock::time_point partial; !framingHeld && reader_.partialDeadline(partial)) due = std::min(due, partial);
    int timeout = msUntil(due);
    if (framingHeld || throttled) timeout = std::min(timeout, kThrottledPollMs);

    short events = 0;
    if (!throttled) events |= POLLIN;
    if (sending) events |= POLLOUT;
    pollfd p[2] = {{channel_->fd(), events, 0}, {wakeFd_, POLLIN, 0}};
    int r;
    do {
        r = poll(p, 2, timeout);
    } while (r < 0 && errno == EINTR);
    drainWake();

    const Clock::time_point after = Clock::now();
    readAvailable(after);
    frameInput(after);
    if (!channel_) return;
    writeOutput(after);
    if (!channel_) return;

    bool held;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held = messages_.size() >= kMaxQueuedMessages;
    }
    if (peerEnded_ && !held) {
        // A reset is the host closing too (a killed host with our heartbeats
        // unread); a timeout is TCP giving up on a computer that has gone.
        const int error = channel_->readError();
        if (target_.transport == Transport::Serial) lose("the line hung up");
        else if (error == ETIMEDOUT || error == EHOSTUNREACH || error == ENETUNREACH) lose(std::strerror(error));
        else lose("the host closed the connection");
        return;
    }
    // Silence counts only while we read, and only from a peer that has shown
    // that it sends heartbeats at all: an older host says nothing between
    // its messages and keeps its link however long it is quiet.
    if (peerBeats_ && reader_.buffered() < kMaxBufferedBytes && after - lastHeard_ > milliseconds(kSilenceTimeoutMs)) {
        if (target_.transport == Transport::Tcp) lose("no data from the host for 2 s");
        else fallQuiet("no data from the host for 2 s");
    }
}

// A serial line has no connection to close: closing the device would only
// lose whatever the host sends before it is opened again. So the link counts
// as lost while the device stays open and read; the host's next frame
// brings it back, and a hello tells a host that has started anew that we
// are here, as a reopened device would.
void LinkSession::fallQuiet(const std::string& reason)
{
    peerBeats_ = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tx_.clear();
        std::vector<std::uint8_t> hello;
        encodeHello(hello);
        queueFrameLocked(hello);
        open_ = false;
        alive_ = false;
    }
    postEvent(LinkEventKind::Lost, reason);
    retryMs_ = kFirstRetryMs;
}

void LinkSession::readAvailable(Clock::time_point now)
{
    if (peerEnded_) return;
    std::uint8_t buffer[kReadChunk];
    std::size_t total = 0;
    while (total < kMaxReadPerPass && reader_.buffered() < kMaxBufferedBytes) {
        const long n = channel_->readSome(buffer, sizeof buffer);
        if (n < 0) peerEnded_ = true;
        if (n <= 0) break;
        reader_.append(buffer, static_cast<std::size_t>(n), now);
        total += static_cast<std::size_t>(n);
    }
    if (total) lastHeard_ = now;
}

void LinkSession::frameInput(Clock::time_point now)
{
    Frame f;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (messages_.size() >= kMaxQueuedMessages) break;
        }
        if (!reader_.next(now, peerEnded_, f)) break;
        if (f.kind != FrameKind::Message) peerBeats_ = true;
        bool restarted = false, first = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            first = !alive_;
            restarted = !first && f.kind == FrameKind::Hello;
            if (first) {
                open_ = true;  // a serial line that fell quiet stands again
                alive_ = true;
                retryMs_ = kFirstRetryMs;
            }
            if ((first || restarted) && hasGreeting_) {
                std::vector<std::uint8_t> frame;
                if (legacyOut_) encodeLegacy(frame, greeting_[0], greeting_[1]);
                else encodeMessage(frame, greeting_[0], greeting_[1], nullptr, 0);
                queueFrameLocked(frame);
            }
            if (f.kind == FrameKind::Message) {
                LinkMessage m;
                m.arrival = reader_.arrival();
                m.legacy = f.legacy;
                m.record.resize(4 + f.payloadBytes);
                m.record[0] = f.code;
                m.record[1] = f.count;
                if (f.payloadBytes) std::memcpy(m.record.data() + 4, f.payload, f.payloadBytes);
                messages_.push_back(std::move(m));
            }
        }
        if (first) postEvent(LinkEventKind::Alive);
        if (restarted) postEvent(LinkEventKind::Restarted);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    stats_ = reader_.stats();
}

void LinkSession::writeOutput(Clock::time_point now)
{
    std::string failure;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (tx_.size() >= kMaxQueuedOutput) {
            failure = "the host stopped reading";
        } else {
            // Other output serves as a sign of life too, so a heartbeat goes out only after 500 ms
            // without any.
            if (tx_.empty() && now - lastSent_ >= milliseconds(kHeartbeatIntervalMs)) {
                encodeHeartbeat(tx_);
                ++heartbeatsOut_;
            }
            while (!tx_.empty()) {
                const long n = channel_->writeSome(tx_.data(), tx_.size());
                if (n < 0) {
                    failure = std::strerror(errno);
                    break;
                }
                // Nothing more fits for now; the rest stays in tx_ and serve asks poll for
                // POLLOUT.
                if (n == 0) break;
                tx_.erase(tx_.begin(), tx_.begin() + n);
                lastSent_ = now;
            }
        }
    }
    // Called after the lock is released, because lose takes mutex_ again.
    if (!failure.empty()) lose(failure);
}

void LinkSession::lose(const std::string& reason)
{
    // Closed before the event is posted, so the connection is already down when the caller can
    // learn of the loss.
    closeChannel(false);
    postEvent(LinkEventKind::Lost, reason);
    nextAttempt_ = Clock::now() + milliseconds(retryMs_);
    retryMs_ = std::min(retryMs_ * 2, kMaxRetryMs);
}

void LinkSession::closeChannel(bool flush)
{
    if (!channel_) return;
    if (flush) {
        // Let what was said last (the goodbye) leave, then read until the
        // peer closes too, so that unread input does not turn our close into
        // a reset that could discard it at the peer.
        for (int waited = 0; waited < kGoodbyeFlushMs; waited += 10) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // The lock is held for one write and released for the wait, in up to 20 rounds of
                // 10 ms.
                if (tx_.empty()) break;
                const long n = channel_->writeSome(tx_.data(), tx_.size());
                if (n < 0) break;
                tx_.erase(tx_.begin(), tx_.begin() + n);
                if (tx_.empty()) break;
            }
            channel_->waitWritable(10);
        }
        if (target_.transport == Transport::Tcp) {
            channel_->shutdownSend();
            std::uint8_t sink[4096];
            const auto until = Clock::now() + milliseconds(kGoodbyeDrainMs);
            // Ends when a read fails, when waitReadable reports nothing, or after kGoodbyeDrainMs,
            // so a silent peer cannot hold up close for long.
            while (Clock::now() < until && channel_->waitReadable(20))
                if (channel_->readSome(sink, sizeof sink) < 0) break;
        }
    }
    if (target_.transport == Transport::Serial) {
        channel_->setModemLine(TIOCM_DTR, false);
        channel_->setModemLine(TIOCM_RTS, false);
    }
    delete channel_;
    channel_ = nullptr;
    reader_.clear();
    // Unsent output goes with its connection, but messages_ is kept, so the caller can still take
    // what arrived whole.
    std::lock_guard<std::mutex> lock(mutex_);
    tx_.clear();
    open_ = false;
    alive_ = false;
}

} // namespace kelvane::link
