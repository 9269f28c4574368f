#pragma once
// The game's end of the host link, kept open by an I/O thread of its own:
// it connects (TCP or a serial device), reads and frames what arrives,
// exchanges heartbeats, closes a connection whose peer has fallen silent
// (only a peer that sends heartbeats can; a serial line is kept open and
// read, so that nothing sent after is lost), and tries again with a growing
// pause (kFirstRetryMs doubling to kMaxRetryMs) until a peer answers.
// Whatever the caller's thread is doing (a course load, a message screen),
// this goes on.
//
// The caller's thread takes the complete messages from a bounded queue, in
// arrival order, each stamped with the time its last byte was read, and the
// changes of the connection as events (for its log and its screen). It never
// touches a socket or a device: sending only queues.

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/link/FrameCodec.h"
#include "platform/link/FrameReader.h"

namespace kelvane::link {

class Channel;

enum class Transport { Tcp, Serial };

struct LinkTarget {
    Transport transport = Transport::Tcp;
    std::string address;     // host name or address; or "COM<n>" or a device path
    unsigned param = 0;      // TCP port, or the baud rate
    bool localPeer = false;  // a host on this computer: answers at once or not at all
    bool legacy = false;     // the generation of the frames this side sends
};

struct LinkMessage {
    using Clock = std::chrono::steady_clock;
    Clock::time_point arrival;
    bool legacy = false;  // came as a legacy frame
    // code, count, 0, 0, payload: the record the decoder reads.
    std::vector<std::uint8_t> record;
};

enum class LinkEventKind {
    Attempt,    // a connection attempt begins
    Opened,     // the connection stands (TCP connected, device open)
    Failed,     // the attempt failed; `reason` says why
    Alive,      // the first bytes from the peer on this connection
    Restarted,  // the peer said hello again on a live connection: it has started anew
    Lost,       // the connection went and has been closed; `reason` says why
};

struct LinkEvent {
    LinkEventKind kind;
    std::string reason;
};

class LinkSession {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kHeartbeatIntervalMs = 500;
    // No byte at all for this long (not even a heartbeat) from a peer that
    // has sent a heartbeat or a hello on this connection: the peer is gone.
    static constexpr int kSilenceTimeoutMs = 2000;
    static constexpr int kLocalConnectTimeoutMs = 500;
    static constexpr int kRemoteConnectTimeoutMs = 3000;
    static constexpr int kFirstRetryMs = 500;
    static constexpr int kMaxRetryMs = 5000;
    // Bounds of what waits for the caller: beyond them the thread stops
    // framing (and then reading) and the peer waits, nothing is dropped.
    static constexpr std::size_t kMaxQueuedMessages = 32768;
    static constexpr std::size_t kMaxBufferedBytes = 8u << 20;
    // A peer that stops reading while we keep sending is treated as gone.
    static constexpr std::size_t kMaxQueuedOutput = 1u << 20;

    // Starts the thread, which makes the first attempt at once.
    explicit LinkSession(LinkTarget target);
    // Closes without waiting for queued output.
    ~LinkSession();
    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    const LinkTarget& target() const { return target_; }

    // An attempt now, without waiting out the pause; a standing connection
    // is closed first.
    void retryNow();
    // Sent on every connection as soon as its peer has shown it is there,
    // again when the peer restarts, and at once when it is there now.
    void setGreeting(std::uint8_t code, std::uint8_t value);
    // Queued for the current connection; dropped while none stands.
    void send(std::uint8_t code, std::uint8_t value);
    // The generation of what this side sends from now on.
    void setLegacyOutput(bool legacy);
    // Sends what is queued (waiting a little), closes and ends the thread.
    void close();

    // A connection stands (it may not have heard from its peer yet).
    bool open() const { return open_; }
    // A connection stands and its peer has sent something on it.
    bool alive() const { return alive_; }

    // Moves up to `max` waiting messages to the end of `out`, in order,
    // stopping at the first that `take` (when given) refuses; how many.
    std::size_t takeMessages(std::vector<LinkMessage>& out, std::size_t max,
                             const std::function<bool(const LinkMessage&)>& take = {});
    // Moves the events since the last call to the end of `out`.
    void takeEvents(std::vector<LinkEvent>& out);
    ReaderStats stats() const;
    std::uint64_t heartbeatsOut() const { return heartbeatsOut_; }

private:
    void run();
    void attempt();
    void serve();
    void lose(const std::string& reason);
    void fallQuiet(const std::string& reason);
    void closeChannel(bool flush);
    void readAvailable(Clock::time_point now);
    void frameInput(Clock::time_point now);
    void writeOutput(Clock::time_point now);
    void queueFrameLocked(const std::vector<std::uint8_t>& bytes);
    void postEvent(LinkEventKind kind, std::string reason = {});
    void wake();
    void drainWake();
    int msUntil(Clock::time_point t) const;

    const LinkTarget target_;
    int wakeFd_ = -1;
    std::thread thread_;

    // The thread's own.
    Channel* channel_ = nullptr;
    FrameReader reader_;
    bool peerEnded_ = false;
    bool peerBeats_ = false;     // a heartbeat or a hello came on this connection
    bool openedBefore_ = false;  // the device has been opened once by this session
    Clock::time_point openedAt_;
    Clock::time_point lastHeard_;
    Clock::time_point lastSent_;
    int retryMs_ = kFirstRetryMs;
    Clock::time_point nextAttempt_;

    // Shared with the caller's thread.
    mutable std::mutex mutex_;
    bool stop_ = false;
    bool flushOnStop_ = false;
    bool retryRequested_ = false;
    bool hasGreeting_ = false;
    std::uint8_t greeting_[2] = {};
    bool legacyOut_;
    std::vector<std::uint8_t> tx_;
    std::deque<LinkMessage> messages_;
    std::vector<LinkEvent> events_;
    ReaderStats stats_;
    std::atomic<bool> open_{false};
    std::atomic<bool> alive_{false};
    std::atomic<std::uint64_t> heartbeatsOut_{0};
};

} // namespace kelvane::link
