#pragma once
// A non-blocking byte channel over a file descriptor: a TCP socket or a
// serial device. Opening may wait (bounded); reading and writing never do.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelvane::link {

enum class ChannelKind { Tcp, Serial };

class Channel {
public:
    Channel(int fd, ChannelKind kind) : fd_(fd), kind_(kind) {}
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // TCP client: resolves `host`, connects within `timeoutMs`. nullptr on
    // failure, with the reason in `error`. Input on `cancelFd` (when not -1)
    // ends the wait early.
    static Channel* connectTcp(const std::string& host, std::uint16_t port, int timeoutMs,
                               bool noDelay, std::string& error, int cancelFd = -1);
    // Serial device in raw 8N1 at `baud`; with `discardWaiting`, input left
    // in it from before it was opened is discarded. nullptr on failure.
    static Channel* openSerial(const std::string& path, unsigned baud, std::string& error,
                               bool discardWaiting = true);

    // > 0: bytes read; 0: nothing there; -1: the peer has gone (closed or error).
    long readSome(std::uint8_t* buffer, std::size_t size);
    // Why the last read gave -1: 0 for an orderly end, else the errno
    // (ETIMEDOUT when TCP gave up on a peer that stopped answering).
    int readError() const { return readError_; }
    // Bytes written (0 when it would block); -1 on a dead channel.
    long writeSome(const std::uint8_t* data, std::size_t size);
    // Waits up to `timeoutMs` for input (or hang-up); true when there is some.
    bool waitReadable(int timeoutMs);
    bool waitWritable(int timeoutMs);

    // Serial modem lines; false when the device has none (a pseudo-terminal, TCP).
    bool setModemLine(int tiocmBit, bool on);
    // Closes the sending half of a TCP connection, so the peer reads an end.
    void shutdownSend();

    int fd() const { return fd_; }
    ChannelKind kind() const { return kind_; }

private:
    int fd_;
    ChannelKind kind_;
    int readError_ = 0;
};

// A peer that says nothing by design (an older host without heartbeats) is
// never judged by silence, so a TCP peer whose computer has gone (a pulled
// cable, a power cut) must be found by TCP itself: keepalive probes on an
// idle connection, and a bound on how long sent data may stay unanswered.
void watchTcpPeer(int fd);
constexpr int kTcpKeepIdleSeconds = 2;
constexpr int kTcpKeepIntervalSeconds = 1;
constexpr int kTcpKeepProbes = 3;
constexpr unsigned kTcpUnansweredLimitMs = 5000;

// Parses "HOST:PORT" (the last colon splits). False when malformed.
bool splitHostPort(const std::string& text, std::string& host, std::uint16_t& port);

} // namespace kelvane::link
