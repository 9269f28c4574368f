// The server over real sockets: what a browser, a script or a misbehaving
// client sees.

#include "game/operator/OperatorServer.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kelvane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Returns a connected blocking socket that the caller must close, or -1. The address has to be
// numeric IPv4, because inet_pton does not resolve names.
int connectTo(const char* address, unsigned port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address, &sa.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Everything the server sends until it closes, or until `wait` has passed.
std::string readAll(int fd, std::chrono::milliseconds wait = 3000ms)
{
    std::string out;
    // The end is fixed once and each poll gets only the time left, so a server that sends in small
    // pieces cannot stretch the wait.
    const auto until = Clock::now() + wait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buf[65536];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // Zero is an orderly close and a negative value an error such as a reset; either way the
        // bytes read so far are returned.
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

// Uses a new connection for each request. Because readAll waits for the server to close, a request
// without "Connection: close" may also take the server's idle time, up to 3 s. The text "no
// connection" is not an HTTP reply, so statusOf turns it into -1 and the caller's check fails.
std::string roundTrip(unsigned port, const std::string& request)
{
    const int fd = connectTo("127.0.0.1", port);
    if (fd < 0) return "no connection";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply = readAll(fd);
    ::close(fd);
    return reply;
}

// The prefix has nine characters, so atoi starts at the status digits and stops at the space after
// them: "HTTP/1.1 404 Not Found" gives 404. Anything else, an empty reply included, gives -1.
int statusOf(const std::string& reply)
{
    return reply.compare(0, 9, "HTTP/1.1 ") == 0 ? std::atoi(reply.c_str() + 9) : -1;
}

// The first blank line ends the head, and its four characters are skipped. A reply without one has
// an empty body here.
std::string bodyOf(const std::string& reply)
{
    const std::size_t at = reply.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : reply.substr(at + 4);
}

// Each line in extraHeaders must bring its own "\r\n", because the blank line that ends the head
// follows directly.
std::string get(unsigned port, const std::string& target, const std::string& extraHeaders = "")
{
    return roundTrip(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extraHeaders +
                              "\r\n");
}

// Keeps a started server for the length of a scope. A failed start is reported with its reason but
// does not end the test, as gtest's ASSERT macros cannot be used in a constructor.
struct Running {
    explicit Running(OperatorConfig config = {}, std::function<void()> mark = {})
        : server(std::move(config), std::move(mark))
    {
        std::string why;
        started = server.start(why);
        EXPECT_TRUE(started) << why;
    }
    OperatorServer server;
    bool started = false;
};

// Short limits, so that tests with idle or stuck clients finish quickly. The deadline for a whole
// request is longer than the read timeout, which lets a test tell the two apart.
OperatorConfig quick()
{
    OperatorConfig c;
    c.readTimeout = 300ms;
    c.writeTimeout = 300ms;
    c.keepAlive = 300ms;
    c.requestDeadline = 500ms;
    return c;
}

// Asks p every 10 ms, so p must bear being called repeatedly. The last call after the deadline
// gives a condition that came true during the final sleep its chance.
template <class Predicate> bool eventually(Predicate p, std::chrono::milliseconds wait = 3000ms)
{
    const auto until = Clock::now() + wait;
    while (Clock::now() < until) {
        if (p()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return p();
}

TEST(OperatorServer, AnswersWithClearStatusesOverTheWire)
{
    Running r(quick());
    const unsigned port = r.server.port();
    // These 17,408 characters all sit in the request line and must give 431, while the
    // 9,000-character target below gets 414: two separate limits.
    const std::string big(17 * 1024, 'x');
    // The rows expecting 413 announce a body but never send one, so the server has to answer from
    // the head alone.
    const struct {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"page", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", 200},
        {"status", "GET /status.json HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n", 200},
        {"unknown path", "GET /nothing HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", 404},
        {"wrong method", "PUT /status.json HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n", 405},
        {"a method the library does not know", "BREW / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400},
        {"body too large", "POST /mark HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\n", 413},
        {"chunked body", "POST /mark HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n", 413},
        {"headers too large", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + [&] {
             std::string h;
             // Each line has at most 1,015 bytes, but the forty together come to 40,590, so it is
             // the sum that must trip the limit.
             for (int i = 0; i < 40; ++i) h += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'y') + "\r\n";
             return h;
         }() + "\r\n", 431},
        {"request line too large", "GET /" + big + " HTTP/1.1\r\n\r\n", 431},
        {"target longer than the library takes", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
        {"a picture before the game gave one", "GET /frame.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 503},
        {"mark without a session record", "POST /mark HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n", 404},
    };
    for (const auto& c : cases) EXPECT_EQ(statusOf(roundTrip(port, c.request)), c.status) << c.what;
}

TEST(OperatorServer, ListensOnLoopbackOnly)
{
    Running r;
    const unsigned port = r.server.port();
    EXPECT_EQ(statusOf(get(port, "/status.json")), 200);

    // Every other address of this computer refuses the connection.
    ifaddrs* list = nullptr;
    ASSERT_EQ(getifaddrs(&list), 0);
    int tried = 0;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // An interface may have no address, so the pointer is tested before its family is read.
        // Only IPv4 is tried because connectTo opens AF_INET sockets.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
        if (isLoopbackAddress(text)) continue;
        ++tried;
        const int fd = connectTo(text, port);
        // EXPECT lets the loop go on to the other addresses and still reach freeifaddrs.
        EXPECT_LT(fd, 0) << "answered on " << text;
        if (fd >= 0) ::close(fd);
    }
    freeifaddrs(list);
    // With nothing tried, the refusal has not been shown, so the test counts as skipped and not as
    // passed.
    if (tried == 0) GTEST_SKIP() << "this computer has no address but loopback";
}

TEST(OperatorServer, RefusesAnOpenAddressWithoutAToken)
{
    OperatorConfig c;
    c.bind = "0.0.0.0";
    // Built directly and not through Running, which expects the start to succeed.
    OperatorServer server(c, {});
    std::string why;
    EXPECT_FALSE(server.start(why));
    EXPECT_NE(why.find("operator_token is empty"), std::string::npos) << why;
    EXPECT_FALSE(server.running());
}

TEST(OperatorServer, SaysWhyWhenThePortIsTaken)
{
    Running first;
    OperatorConfig c;
    // The first server stays alive to the end of the test, so its port remains taken.
    c.port = first.server.port();
    OperatorServer second(c, {});
    std::string why;
    EXPECT_FALSE(second.start(why));
    EXPECT_NE(why.find(std::to_string(c.port) + ": Address already in use"), std::string::npos) << why;

    c.port = 0;
    c.bind = "192.0.2.1"; // an address no computer of ours has
    // The address is not loopback, so without a token the configuration would be refused before
    // the system was asked to bind.
    c.token = "t";
    OperatorServer elsewhere(c, {});
    EXPECT_FALSE(elsewhere.start(why));
    EXPECT_NE(why.find("Cannot assign requested address"), std::string::npos) << why;
}

TEST(OperatorServer, WithATokenEveryRequestNeedsIt)
{
    OperatorConfig c = quick();
    c.token = "tok-123";
    Running r(c);
    const unsigned port = r.server.port();
    for (const char* path : {"/", "/status.json", "/frame.jpg", "/nothing"})
        EXPECT_EQ(statusOf(get(port, path)), 401) << path;
    EXPECT_EQ(statusOf(get(port, "/status.json?token=wrong")), 401);
    // The query is cut off before the path is matched, so the token does not turn this into an
    // unknown path.
    EXPECT_EQ(statusOf(get(port, "/status.json?token=tok-123")), 200);
    EXPECT_EQ(statusOf(get(port, "/status.json", "Authorization: Bearer tok-123\r\n")), 200);
    // The token goes into the page's query; a name that only resolves here is then no risk.
    EXPECT_EQ(statusOf(roundTrip(port, "GET /?token=tok-123 HTTP/1.1\r\nHost: therapist-pc:1\r\n\r\n")), 200);
}

TEST(OperatorServer, ServesTheNewestSnapshotAndItsHistory)
{
    Running r(quick());
    OperatorSnapshot s;
    s.course = "meadow_lake";
    s.channels[2].name = "green";
    s.channels[2].value = 0.5f;
    r.server.publish(s);
    s.channels[2].value = 0.75f;
    r.server.publish(s);
    // Waiting here lets publish hand its work to another thread. The second value, 0.75, is
    // printed with four decimals and must have replaced 0.5.
    ASSERT_TRUE(eventually([&] { return r.server.statusJsonNow().find("\"value\":0.7500") != std::string::npos; }));
    const std::string body = bodyOf(get(r.server.port(), "/status.json"));
    EXPECT_NE(body.find("\"course\":\"meadow_lake\""), std::string::npos) << body;
    // The leading "0." demands a snapshot less than a second old.
    EXPECT_NE(body.find("\"snapshot_age_s\":0."), std::string::npos) << body;
    EXPECT_NE(body.find("\"seconds_ago\":["), std::string::npos) << body;
}

TEST(OperatorServer, ThePictureIsAJpegOfThePagesWidth)
{
    Running r(quick());
    RgbFrame f;
    f.width = 1024;
    f.height = 768;
    f.bottomUp = true;
    f.pixels.assign(static_cast<std::size_t>(f.width) * f.height * 3, 0);
    for (std::size_t i = 0; i < f.pixels.size(); i += 3) f.pixels[i] = 200; // red
    // The pixels, 1024 * 768 * 3 = 2,359,296 bytes, are moved, so f must not be read afterwards.
    r.server.publishFrame(std::move(f));
    std::string body;
    // The route answers 503 until a picture is ready, so the request is repeated; body keeps the
    // last reply.
    ASSERT_TRUE(eventually([&] {
        const std::string reply = get(r.server.port(), "/frame.jpg");
        body = bodyOf(reply);
        return statusOf(reply) == 200;
    }));
    ASSERT_GT(body.size(), 4u);
    // FF D8 is the marker that opens a JPEG stream.
    EXPECT_EQ(static_cast<unsigned char>(body[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(body[1]), 0xD8);
    tjhandle d = tjInitDecompress();
    int w = 0, h = 0, sub = 0, space = 0;
    // The header is read first because it gives the size of the buffer for the decoded pixels.
    ASSERT_EQ(tjDecompressHeader3(d, reinterpret_cast<const unsigned char*>(body.data()), body.size(), &w, &h, &sub,
                                  &space),
              0);
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
    ASSERT_EQ(tjDecompress2(d, reinterpret_cast<const unsigned char*>(body.data()), body.size(), rgb.data(), w, 0, h,
                            TJPF_RGB, 0),
              0);
    tjDestroy(d);
    EXPECT_EQ(w, 480);
    // The proportions are kept: 768 * 480 / 1024 = 360.
    EXPECT_EQ(h, 360);
    // Reads the red byte of the middle pixel. JPEG is lossy, so 200 may come back slightly
    // changed.
    EXPECT_NEAR(rgb[(static_cast<std::size_t>(h / 2) * w + w / 2) * 3], 200, 8);
}

TEST(OperatorServer, TheMarkCallsTheCallbackOncePerPost)
{
    // Atomic because the callback may run on a server thread while the test reads it. Declared
    // before r, so it is still there when the server is destroyed.
    std::atomic<int> marks{0};
    Running r(quick(), [&] { ++marks; });
    const std::string post = "POST /mark HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n";
    EXPECT_EQ(statusOf(roundTrip(r.server.port(), post)), 200);
    EXPECT_EQ(statusOf(roundTrip(r.server.port(), post)), 200);
    EXPECT_EQ(marks, 2);
    EXPECT_NE(r.server.statusJsonNow().find("\"mark_available\":true"), std::string::npos);
}

TEST(OperatorServer, SlowClientsHoldAThreadForTheDeadlineOnly)
{
    OperatorConfig c = quick();
    // As many workers as stalled clients: the request below can depend on the server giving one of
    // them up, which the 2 s limit checks.
    c.workers = 2;
    Running r(c);
    const unsigned port = r.server.port();
    // Two clients that send half a request and then nothing, and one that drips a byte at a time.
    std::vector<int> slow;
    for (int i = 0; i < 2; ++i) {
        slow.push_back(connectTo("127.0.0.1", port));
        ::send(slow.back(), "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL);
    }
    const auto begin = Clock::now();
    EXPECT_EQ(statusOf(get(port, "/status.json")), 200);
    EXPECT_LT(Clock::now() - begin, 2s);
    for (int fd : slow) {
        // The server gave up on them: they are closed (after an answer or none).
        EXPECT_TRUE(eventually([&] {
            // MSG_DONTWAIT makes recv return -1 while the connection is open and silent. Any
            // answer is used up one byte per try before the closing 0 shows.
            char b;
            return ::recv(fd, &b, 1, MSG_DONTWAIT) == 0 || errno == ECONNRESET;
        }));
        ::close(fd);
    }

    const int drip = connectTo("127.0.0.1", port);
    ::send(drip, "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL);
    const auto dripStart = Clock::now();
    bool closed = false;
    // A header line every 20 ms never leaves the 300 ms read timeout idle long enough to fire, so
    // only the 500 ms request deadline can end this. The loop itself gives up after about 2 s.
    for (int i = 0; i < 100 && !closed; ++i) {
        // Sending to a closed connection fails; MSG_NOSIGNAL keeps that from raising SIGPIPE,
        // which would end the test program.
        closed = ::send(drip, "X-A: b\r\n", 8, MSG_NOSIGNAL) < 0;
        std::this_thread::sleep_for(20ms);
        char b[4096];
        const ssize_t n = ::recv(drip, b, sizeof b, MSG_DONTWAIT);
        closed = closed || n == 0 || (n < 0 && errno == ECONNRESET);
    }
    EXPECT_TRUE(closed) << "a client that never ends its head is cut off at the deadline";
    EXPECT_LT(Clock::now() - dripStart, 1500ms);
    ::close(drip);
}

TEST(OperatorServer, StopsAtOnceWhileClientsHang)
{
    OperatorConfig c;
    // With limits of 30 s, a stop that waited for its clients would overrun the 1 s allowed below.
    c.requestDeadline = 30s;
    c.readTimeout = 30s;
    // Held by pointer so that reset() runs the destructor at a moment that can be timed.
    auto r = std::make_unique<Running>(c);
    std::vector<int> hanging;
    for (int i = 0; i < 8; ++i) hanging.push_back(connectTo("127.0.0.1", r->server.port()));
    // connect can succeed before the server accepts, so this pause gives it time to take the
    // connections up.
    std::this_thread::sleep_for(100ms);
    const auto begin = Clock::now();
    r.reset();
    EXPECT_LT(Clock::now() - begin, 1s);
    // The clients close only after the measurement, so they were still connected during the stop.
    for (int fd : hanging) ::close(fd);
}

TEST(OperatorServer, StopsRightAfterItStarted)
{
    // Repeated because a race between threads starting and stop() would not show every time. The
    // destructor then runs on a server already stopped.
    for (int i = 0; i < 20; ++i) {
        OperatorServer server(quick(), {});
        std::string why;
        ASSERT_TRUE(server.start(why)) << why;
        const auto begin = Clock::now();
        server.stop();
        EXPECT_LT(Clock::now() - begin, 1s);
    }
}

TEST(OperatorServer, KeepAliveServesSeveralRequestsOnOneConnection)
{
    Running r(quick());
    const int fd = connectTo("127.0.0.1", r.server.port());
    const std::string req = "GET /status.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // Both requests go out in one send, so bytes of the second that arrive with the first must not
    // be lost.
    const std::string both = req + req;
    ::send(fd, both.data(), both.size(), MSG_NOSIGNAL);
    // Neither request asks to close, so reading ends when the server drops the idle connection, or
    // after 1 s.
    const std::string reply = readAll(fd, 1000ms);
    ::close(fd);
    std::size_t count = 0;
    for (std::size_t at = reply.find("HTTP/1.1 200"); at != std::string::npos; at = reply.find("HTTP/1.1 200", at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << reply.substr(0, 400);
}

} // namespace
} // namespace kelvane
