/*
 * Receives OSC datagrams over UDP and passes what they mean to the caller's sink. open binds the
 * socket, and receive returns at once without it. From there a datagram goes through
 * handleDatagram, which unpacks nested bundles, to handleMessage, which decodes one message with
 * liblo and gives it to translateOsc. Whatever is not understood ends in refuse, which counts it
 * and thins out the reports.
 */
#include "tools/hostsim/OscSocket.h"

#include "platform/link/Channel.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <lo/lo_lowlevel.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelvane::hostsim {
namespace {

// Room for a burst of small messages while a frame is being sent.
constexpr int kReceiveBuffer = 4 << 20;
constexpr int kMaxBundleDepth = 8;

// OSC numbers are big-endian: the bytes 0, 0, 1, 4 give 260. The caller must have checked that
// four bytes are there.
std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// liblo's argument pointers keep OSC's 4-byte alignment, less than its
// argument union asks for: each is copied out by its bytes.
template <typename T>
T argumentAt(const lo_arg* a)
{
    T v;
    std::memcpy(&v, a, sizeof v);
    return v;
}

std::vector<OscArgument> argumentsOf(lo_message m)
{
    std::vector<OscArgument> args;
    const char* types = lo_message_get_types(m);
    lo_arg** argv = lo_message_get_argv(m);
    const int argc = lo_message_get_argc(m);
    for (int i = 0; i < argc && types && types[i]; ++i) {
        OscArgument a;
        a.type = types[i];
        switch (a.type) {
        case LO_FLOAT: a.number = argumentAt<float>(argv[i]); break;
        case LO_DOUBLE: a.number = argumentAt<double>(argv[i]); break;
        case LO_INT32: a.number = argumentAt<std::int32_t>(argv[i]); break;
        case LO_INT64: a.number = static_cast<double>(argumentAt<std::int64_t>(argv[i])); break;
        case LO_TRUE: a.number = 1; break;
        case LO_FALSE: a.number = 0; break;
        case LO_STRING:
        // The text is copied into the argument, so it outlives the message, which handleMessage
        // frees.
        case LO_SYMBOL: a.text = reinterpret_cast<const char*>(argv[i]); break;
        // Other types keep their tag and their place with no number or text, so translateOsc still
        // sees the true number of arguments.
        default: break;
        }
        args.push_back(a);
    }
    return args;
}

// Walks a bundle ("#bundle", a time tag, then elements each led by its
// size) and hands each element on; false when the sizes do not add up.
template <typename Each>
bool forEachElement(const std::uint8_t* data, std::size_t size, Each each)
{
    // Eight bytes of "#bundle" with its zero and eight of time tag, which is not read: elements
    // are handed on at once. A bundle of exactly 16 bytes is valid and empty.
    std::size_t pos = 16;
    if (size < pos) return false;
    while (pos < size) {
        if (size - pos < 4) return false;
        const std::uint32_t n = bigEndian32(data + pos);
        pos += 4;
        // Compared with what is left instead of adding n to pos, so a huge size cannot wrap
        // around. Elements before a bad one have already been handed on when this returns false.
        if (n > size - pos || n % 4 != 0) return false;
        each(data + pos, n);
        pos += n;
    }
    return true;
}

bool isBundle(const std::uint8_t* data, std::size_t size)
{
    // The eighth byte compared is the string's terminating zero.
    return size >= 8 && std::memcmp(data, "#bundle", 8) == 0;
}

} // namespace

OscSocket::~OscSocket()
{
    if (fd_ >= 0) ::close(fd_);
}

bool OscSocket::open(const std::string& address, std::string& error)
{
    std::string host;
    std::uint16_t port = 0;
    if (!link::splitHostPort(address, host, port)) {
        error = "not HOST:PORT: " + address;
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0) {
        error = host + ": " + gai_strerror(rc);
        return false;
    }
    // Takes the first address that binds; setting fd_ ends the loop. An earlier failure may leave
    // its text in `error` even then, so the return value is what tells success.
    for (addrinfo* ai = found; ai && fd_ < 0; ai = ai->ai_next) {
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        // The result is not checked: the kernel may grant less room, and the socket still works
        // with that.
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
            fd_ = fd;
            // With port 0 the system picks the port at bind, so the real one is read back from the
            // socket.
            sockaddr_storage bound{};
            socklen_t len = sizeof bound;
            getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
            port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                      : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
        } else {
            // errno is read before close, which may change it.
            error = address + ": " + std::strerror(errno);
            ::close(fd);
        }
    }
    freeaddrinfo(found);
    if (fd_ < 0 && error.empty()) error = address + ": no address to bind";
    return fd_ >= 0;
}

void OscSocket::receive(int timeoutMs, std::size_t budget, const Sink& sink, const Report& report)
{
    if (fd_ < 0) return;
    pollfd p{fd_, POLLIN, 0};
    // Only the first datagram is waited for; a timeout or an error ends the call with nothing
    // read.
    if (::poll(&p, 1, timeoutMs) <= 0) return;
    for (std::size_t i = 0; i < budget; ++i) {
        // Without blocking, recv fails once the socket is drained, and that ends the loop before
        // the budget does. An empty datagram gives 0 and goes on, to be refused as malformed.
        const ssize_t n = ::recv(fd_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
        if (n < 0) return;
        handleDatagram(buffer_.data(), static_cast<std::size_t>(n), sink, report);
    }
}

void OscSocket::handleDatagram(const std::uint8_t* data, std::size_t size, const Sink& sink, const Report& report)
{
    // Bundles may nest; a depth limit keeps a crafted one from going deep.
    std::function<void(const std::uint8_t*, std::size_t, int)> walk = [&](const std::uint8_t* d, std::size_t n,
                                                                           int depth) {
        if (!isBundle(d, n)) {
            handleMessage(d, n, sink, report);
            return;
        }
        // The outermost bundle has depth 0, so depths 0 to 7 are opened and a ninth level is
        // refused. An inner bundle that fails is reported by its own walk and does not make the
        // outer one fail.
        if (depth < kMaxBundleDepth &&
            forEachElement(d, n, [&](const std::uint8_t* e, std::size_t en) { walk(e, en, depth + 1); }))
            return;
        // The refused bundle counts as one message, besides the elements already delivered from
        // it.
        ++counts_.messages;
        refuse(counts_.malformed, "a bundle that does not add up", report);
    };
    walk(data, size, 0);
}

void OscSocket::handleMessage(const std::uint8_t* data, std::size_t size, const Sink& sink, const Report& report)
{
    ++counts_.messages;
    // liblo wants the datagram writable; a copy keeps the caller's intact.
    std::vector<std::uint8_t>& copy = message_;
    // The copy lives in a member so that its storage is reused from one message to the next.
    copy.assign(data, data + size);
    int result = 0;
    lo_message m = size > 0 ? lo_message_deserialise(copy.data(), copy.size(), &result) : nullptr;
    if (!m) {
        refuse(counts_.malformed, "an undecodable message of " + std::to_string(size) + " bytes", report);
        return;
    }
    const std::string path = lo_get_path(copy.data(), static_cast<ssize_t>(copy.size()));
    const OscTranslation t = translateOsc(path, argumentsOf(m));
    const char* types = lo_message_get_types(m);
    // Copied because the type string belongs to the message, which is freed next, while the report
    // below still needs the text.
    const std::string typeText = types ? types : "";
    lo_message_free(m);
    switch (t.outcome) {
    case OscOutcome::Frames: sink(t); break;
    case OscOutcome::Unknown: refuse(counts_.unknown, "unknown address " + path, report); break;
    case OscOutcome::Malformed:
        refuse(counts_.malformed, path + " ," + typeText + ": " + t.why, report);
        break;
    }
}

// The counter is passed by reference, so unknown and malformed messages are counted and thinned
// separately.
void OscSocket::refuse(std::size_t& counter, const std::string& what, const Report& report)
{
    ++counter;
    // The first few in full, then every tenfold, so that a flood of bad
    // messages cannot flood the log as well.
    std::size_t n = counter;
    while (n >= 10 && n % 10 == 0) n /= 10;
    // Stripping the trailing zeros leaves 1 just for powers of ten: 100 becomes 1 and is reported,
    // 120 becomes 12 and is not. Reports thus come at 1 to 5, 10, 100, 1000 and so on.
    if (counter <= 5 || n == 1) report(what + " (" + std::to_string(counter) + " so far)");
}

} // namespace kelvane::hostsim
