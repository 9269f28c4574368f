/*
 * Opens TCP and serial descriptors in non-blocking mode and wraps them in a Channel, which owns
 * the descriptor and closes it when destroyed. The two openers report failure through `error` and
 * close whatever they had opened. After that the read and write calls return at once, with 0 for
 * "nothing now" and -1 for a dead peer, and the wait calls let a caller sleep in between.
 * Descriptors that come from elsewhere, such as an accepted socket, must already be non-blocking.
 */
#include "platform/link/Channel.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace kelvane::link {
namespace {

bool setNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// A hang-up or an error also counts as ready, since poll reports those unasked; the read or write
// that follows then finds out which it was. A signal restarts the wait with the full timeout.
bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    int r;
    do {
        r = poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

enum class Wait { Ready, TimedOut, Cancelled };

// Waits for a connecting socket to be writable, unless `cancelFd` (when not
// -1) has input first.
Wait waitConnected(int fd, int cancelFd, int timeoutMs)
{
    pollfd p[2] = {{fd, POLLOUT, 0}, {cancelFd, POLLIN, 0}};
    int r;
    do {
        // Without a cancel descriptor the second entry is left out of the poll, so its -1 is not
        // looked at.
        r = poll(p, cancelFd >= 0 ? 2 : 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    if (r <= 0) return Wait::TimedOut;
    // A connection that is already made (or refused) is the answer even when
    // a wake came with it: the host may have accepted it already.
    if (p[0].revents) return Wait::Ready;
    return Wait::Cancelled;
}

// Gives 0 for a rate not in the list, which openSerial turns into an error before it touches the
// device.
speed_t speedFor(unsigned baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return 0;
    }
}

} // namespace

Channel::~Channel()
{
    if (fd_ >= 0) ::close(fd_);
}

// Tries the resolved addresses in order until one connects. `timeoutMs` bounds the wait for each
// address and not the name lookup, so two silent addresses can take twice as long. When all of
// them fail, `error` holds the reason of the last one tried.
Channel* Channel::connectTcp(const std::string& host, std::uint16_t port, int timeoutMs, bool noDelay,
                             std::string& error, int cancelFd)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
        error = gai_strerror(rc);
        return nullptr;
    }
    error = "no address";
    Channel* result = nullptr;
    for (addrinfo* a = found; a && !result; a = a->ai_next) {
        int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0 || !setNonBlocking(fd)) {
            // The text is taken before the close, which could change errno.
            error = std::strerror(errno);
            if (fd >= 0) ::close(fd);
            continue;
        }
        int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            switch (waitConnected(fd, cancelFd, timeoutMs)) {
            case Wait::Ready: {
                // Writable means only that the attempt has ended; SO_ERROR tells whether it
                // succeeded. Its value goes into errno because the shared failure path below
                // builds its message from there. In the other two cases `rc` is still -1 from
                // connect.
                int soError = 0;
                socklen_t len = sizeof soError;
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
                rc = soError == 0 ? 0 : -1;
                errno = soError;
                break;
            }
            case Wait::TimedOut: errno = ETIMEDOUT; break;
            case Wait::Cancelled: errno = ECANCELED; break;
            }
        }
        if (rc != 0) {
            error = std::strerror(errno);
            ::close(fd);
            continue;
        }
        if (noDelay) {
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        }
        watchTcpPeer(fd);
        result = new Channel(fd, ChannelKind::Tcp);
    }
    freeaddrinfo(found);
    return result;
}

Channel* Channel::openSerial(const std::string& path, unsigned baud, std::string& error, bool discardWaiting)
{
    const speed_t speed = speedFor(baud);
    if (!speed) {
        error = "unsupported baud rate";
        return nullptr;
    }
    // O_NOCTTY keeps the device from becoming the process's controlling terminal, where a hang-up
    // would signal the game.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    termios tio{};
    if (!isatty(fd) || tcgetattr(fd, &tio) != 0) {
        error = "not a serial device";
        ::close(fd);
        return nullptr;
    }
    cfmakeraw(&tio);
    // CLOCAL ignores the carrier line, so a cable without one still works, and CREAD turns the
    // receiver on. Clearing CSTOPB gives one stop bit, and clearing CRTSCTS leaves RTS free to be
    // set by hand through setModemLine.
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSTOPB | CRTSCTS);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    if (discardWaiting) tcflush(fd, TCIFLUSH);
    return new Channel(fd, ChannelKind::Serial);
}

long Channel::readSome(std::uint8_t* buffer, std::size_t size)
{
    pollfd p{fd_, POLLIN, 0};
    // Polling first matters for serial lines: with VMIN and VTIME at 0, a read can return 0 merely
    // because no input is waiting, and below a 0 is taken as the end of the stream.
    if (poll(&p, 1, 0) <= 0) return 0;
    if (p.revents & POLLNVAL) return -1;
    // An error or a hang-up is read too, so that its reason is known.
    if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) return 0;
    ssize_t n;
    do {
        n = ::read(fd_, buffer, size);
    } while (n < 0 && errno == EINTR);
    if (n > 0) return n;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    readError_ = n < 0 ? errno : 0;
    return -1;  // end of stream, EIO from a hung-up terminal, a reset connection
}

long Channel::writeSome(const std::uint8_t* data, std::size_t size)
{
    ssize_t n;
    do {
        // MSG_NOSIGNAL makes a send to a closed connection fail with EPIPE instead of raising
        // SIGPIPE, which would end the process by default.
        n = kind_ == ChannelKind::Tcp ? ::send(fd_, data, size, MSG_NOSIGNAL) : ::write(fd_, data, size);
    } while (n < 0 && errno == EINTR);
    if (n >= 0) return n;
    return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
}

bool Channel::waitReadable(int timeoutMs) { return waitFor(fd_, POLLIN, timeoutMs); }
bool Channel::waitWritable(int timeoutMs) { return waitFor(fd_, POLLOUT, timeoutMs); }

bool Channel::setModemLine(int tiocmBit, bool on)
{
    if (kind_ != ChannelKind::Serial) return false;
    int bits = tiocmBit;
    return ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

void Channel::shutdownSend()
{
    if (kind_ == ChannelKind::Tcp) ::shutdown(fd_, SHUT_WR);
}

void watchTcpPeer(int fd)
{
    // On an idle connection a vanished peer is found after about 2 + 3 x 1 = 5 seconds, in line
    // with the 5000 ms bound on unanswered data.
    const int on = 1, idle = kTcpKeepIdleSeconds, interval = kTcpKeepIntervalSeconds, probes = kTcpKeepProbes;
    const unsigned unanswered = kTcpUnansweredLimitMs;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    // Our own heartbeats keep the connection from ever being idle, and
    // keepalive probes only go out on an idle one: what finds a vanished
    // peer then is the bound on unacknowledged data.
    setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &unanswered, sizeof unanswered);
}

// The last colon splits, so "[::1]:7000" gives host "::1" and port 7000. Port 0 is accepted here.
// The outputs count only when the result is true: ":7000" has already written both when it fails
// for its empty host.
bool splitHostPort(const std::string& text, std::string& host, std::uint16_t& port)
{
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 >= text.size()) return false;
    unsigned long value = 0;
    for (std::size_t i = colon + 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + static_cast<unsigned long>(text[i] - '0');
        // Testing after each digit keeps a long run of digits from overflowing `value`.
        if (value > 65535) return false;
    }
    host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    port = static_cast<std::uint16_t>(value);
    return !host.empty();
}

} // namespace kelvane::link
