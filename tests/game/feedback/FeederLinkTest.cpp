// The feeder over a live link: a host of the test's own on loopback TCP or
// on a pseudo-terminal, and the link's I/O thread in between.

#include "platform/link/CommLink.h"
#include "FeederFixture.h"
#include "platform/link/FrameCodec.h"
#include "game/feedback/HovexNumberFeeder.h"
#include "platform/link/FrameReader.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace kelvane;
using namespace kelvane::test;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

namespace {

const char* const kTcpMessage = "Warning: Connection Error #102!\nPress 'c' on the keyboard to connect.";
const char* const kSerialMessage = "Warning: Connection Error #101!\nPress 'c' on the keyboard to connect.";

// The host's end: a listener and the link of the game that connected.
struct Host {
    CommListener* listener = nullptr;
    CommLink* link = CommObject();
    explicit Host(std::uint16_t port = 0) { listener = CommListen("127.0.0.1", port); }
    ~Host()
    {
        CommObjectFree(link);
        CommListenerFree(listener);
    }
    std::uint16_t port() const { return CommListenerPort(listener); }
    bool accept(int ms = 3000)
    {
        CommDisconnect(link);
        return CommAccept(listener, link, ms) == 0;
    }
    // The next message from the game as "code/value", or "" after `ms`.
    std::string next(int ms = 1000)
    {
        std::uint8_t b[1600];
        if (!CommMessageCheck(link, ms) || CommReceiveMessage(link, -1, b, sizeof b) < 2) return "";
        return std::to_string(b[0]) + "/" + std::to_string(b[1]);
    }
};

// A port where nobody listens (yet).
std::uint16_t freePort()
{
    Host gone;
    return gone.port();
}

// Ticks like the main loop (25 ms frames) until `done` or `seconds` have passed.
template <class F>
bool tickUntil(NumberFeeder& f, F done, double seconds = 3.0)
{
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > until) return false;
        f.tick(0.025f);
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return true;
}

// A pseudo-terminal pair: the game opens the terminal, the test plays the
// host on the other side and reads the game's frames through a reader.
struct Pty {
    int master = -1, slave = -1;
    char path[128] = {};
    link::FrameReader reader;
    Pty()
    {
        openpty(&master, &slave, path, nullptr, nullptr);
        fcntl(master, F_SETFL, O_NONBLOCK);
    }
    ~Pty()
    {
        ::close(master);
        ::close(slave);
    }
    void write(const Bytes& b) { ASSERT_EQ(::write(master, b.data(), b.size()), static_cast<ssize_t>(b.size())); }
    // The next frame of kind `kind` from the game, as bytes of its message part; empty after `ms`.
    Bytes next(link::FrameKind kind = link::FrameKind::Message, int ms = 1000)
    {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        link::Frame f;
        for (;;) {
            while (reader.next(Clock::now(), false, f))
                if (f.kind == kind) return f.legacy ? Bytes{0x4C, f.code, f.count} : Bytes{0x4B, f.code, f.count};
            const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
            if (left <= 0) return {};
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, left) > 0) {
                std::uint8_t b[512];
                const ssize_t n = ::read(master, b, sizeof b);
                if (n > 0) reader.append(b, static_cast<std::size_t>(n), Clock::now());
            }
        }
    }
};

Bytes current(std::uint8_t code, std::uint8_t count, const std::vector<float>& floats = {})
{
    Bytes out;
    link::encodeMessage(out, code, count, reinterpret_cast<const std::uint8_t*>(floats.data()), floats.size() * 4);
    return out;
}

Bytes legacyFrame(std::uint8_t code, std::uint8_t value)
{
    Bytes out;
    link::encodeLegacy(out, code, value);
    return out;
}

Bytes heartbeat()
{
    Bytes out;
    link::encodeHeartbeat(out);
    return out;
}

// A TCP host that writes exactly the bytes the test gives it: no hello, no
// heartbeat of its own, as an older host or a frozen one.
struct RawTcpHost {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int fd = -1;
    RawTcpHost()
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listener, 4);
    }
    ~RawTcpHost()
    {
        if (fd >= 0) ::close(fd);
        ::close(listener);
    }
    std::uint16_t port() const
    {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        return ntohs(a.sin_port);
    }
    void accept() { fd = ::accept(listener, nullptr, nullptr); }
    void write(const Bytes& b) { ASSERT_EQ(::send(fd, b.data(), b.size(), MSG_NOSIGNAL), static_cast<ssize_t>(b.size())); }
};

} // namespace

class FeederLinkTest : public FeederTest {
protected:
    void useHost(std::uint16_t port, const char* name = "127.0.0.1")
    {
        cfg().set("hostname", name);
        cfg().set("port", std::to_string(port));
    }
    bool logHas(const std::string& line) const { return log().find(line) != std::string::npos; }
    template <class F>
    bool serviceUntil(NumberFeeder& f, F done, double seconds = 1.0)
    {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (Clock::now() > until) return false;
            f.service();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

TEST_F(FeederLinkTest, ConnectsSaysReadyOnceStartedAndGoodbyeAtTheEnd)
{
    Host host;
    const std::string port = std::to_string(host.port());
    const std::string portWord = "PORT=" + port;
    const char* words[] = {"ENET=127.0.0.1", portWord.c_str(), "WIN"};
    auto feeder = createNumberFeeder(words, 3, cfg(), board);
    attach(*feeder);
    ASSERT_TRUE(host.accept());
    EXPECT_TRUE(serviceUntil(*feeder, [&] { return logHas("Hovex: Connected (127.0.0.1:" + port + ", 17)\n"); }, 3.0));
    EXPECT_TRUE(feeder->isConnected());
    EXPECT_EQ(host.next(200), "");  // not ready before the first course
    feeder->start();
    EXPECT_EQ(host.next(), "130/1");

    feeder->connect();  // a reconnection after start says ready again
    ASSERT_TRUE(host.accept());
    EXPECT_EQ(host.next(3000), "130/1");
    feeder.reset();
    EXPECT_EQ(host.next(3000), "130/7");
}

TEST_F(FeederLinkTest, LocalhostCountsAsThisComputer)
{
    Host host;
    useHost(host.port(), "localhost");
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    f.connect();
    EXPECT_TRUE(serviceUntil(f, [&] { return logHas("Hovex: Connected (localhost:" + std::to_string(host.port()) + ", 17)\n"); }));
    cfg().set("hostname", "");
    resetLogForTests(logPath.c_str());
    f.connect();
    EXPECT_TRUE(serviceUntil(f, [&] { return logHas("Hovex: Connected (localhost:"); }));
}

TEST_F(FeederLinkTest, APortBeyond16BitsIsCutAsEverButSaidInTheLog)
{
    Host host;
    const unsigned port = host.port();
    cfg().set("hostname", "127.0.0.1");
    cfg().set("port", std::to_string(port + 65536));
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    f.connect();
    ASSERT_TRUE(host.accept());
    EXPECT_TRUE(serviceUntil(f, [&] { return logHas("Hovex: Connected (127.0.0.1:" + std::to_string(port) + ", 17)\n"); },
                             3.0));
    EXPECT_TRUE(logHas("Hovex: port " + std::to_string(port + 65536) + " does not fit 16 bits; using " +
                       std::to_string(port) + ".\n"))
        << log();
}

// A host that is not there yet: the reason is logged, the message asks for
// the C key, and the link comes by itself once the host listens.
TEST_F(FeederLinkTest, RefusedAtStartThenReconnectsWithoutAKey)
{
    const std::uint16_t port = freePort();
    useHost(port);
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    f.connect();
    f.start();
    ASSERT_TRUE(serviceUntil(f, [&] { return board.hasMessage(); }));
    EXPECT_FALSE(f.isConnected());
    EXPECT_TRUE(logHas("Hovex: Connection failure (127.0.0.1:" + std::to_string(port) + ", 17)\n"));
    EXPECT_TRUE(logHas("Hovex: Connection failure reason: Connection refused\n"));
    EXPECT_EQ(board.currentMessage(), kTcpMessage);

    Host host(port);
    ASSERT_TRUE(host.accept(3000));
    EXPECT_TRUE(tickUntil(f, [&] { return !board.hasMessage(); }, 2.0));
    EXPECT_TRUE(f.isConnected());
    EXPECT_EQ(host.next(), "130/1");
    CommSendFrame(host.link, 145, 0, nullptr, 0);
    EXPECT_TRUE(tickUntil(f, [&] { return f.rewardCount == 1; }));
}

TEST_F(FeederLinkTest, NoSuchHostIsLoggedWithItsReason)
{
    useHost(5510, "no-such-host.invalid");
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    f.connect();
    ASSERT_TRUE(serviceUntil(f, [&] { return board.hasMessage(); }, 5.0));
    EXPECT_TRUE(logHas("Hovex: Connection failure (no-such-host.invalid:5510, 1)\n"));
    EXPECT_TRUE(logHas("Hovex: Connection failure reason: "));
}

TEST_F(FeederLinkTest, LiveValuesReachTheBarsInTheNextTick)
{
    Host host;
    useHost(host.port());
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    f.connect();
    ASSERT_TRUE(host.accept());
    const float thresholds[4] = {10.f, 0.f, 20.f, 10.f};
    const float values[4] = {5.f, 30.f, 30.f, 50.f};
    CommSendFloats(host.link, 168, thresholds, 4);
    CommSendFloats(host.link, 160, values, 4);
    CommSendFrame(host.link, 145, 0, nullptr, 0);
    const float limit[2] = {0.f, 4.5f};
    CommSendFloats(host.link, 223, limit, 2);
    CommSendFrame(host.link, 130, 64, nullptr, 0);
    tickUntil(f, [&] { return display.nitroLimit == 4.5f; });
    EXPECT_EQ(display.threshold(FeedbackBar::Target), 126 / 255.f);
    EXPECT_EQ(display.value(FeedbackBar::Target), 189 / 255.f);
    EXPECT_EQ(display.value(FeedbackBar::Left), 31 / 255.f);
    EXPECT_EQ(display.value(FeedbackBar::Right), 1.f);
    EXPECT_EQ(display.points, 1u);
    EXPECT_EQ(windowOrders, std::vector<bool>{true});
}

// Values that arrive after the frame's tick are taken again right before the
// HUD draws; a message other than a value holds back everything behind it
// until the next tick, so the host's order holds.
TEST_F(FeederLinkTest, ValuesArrivedSinceTheTickReachTheBarsBeforeTheHudDraws)
{
    Host host;
    useHost(host.port());
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    f.connect();
    ASSERT_TRUE(host.accept());
    const float threshold[1] = {16.f};
    CommSendFloats(host.link, 168, threshold, 1);
    ASSERT_TRUE(tickUntil(f, [&] { return display.threshold(FeedbackBar::Left) == 100 / 255.f; }));

    auto lateUntil = [&](auto done) {
        const auto until = Clock::now() + std::chrono::seconds(3);
        while (!done() && Clock::now() < until) {
            f.takeNewestValues();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    const float a[1] = {10.f}, b[1] = {20.f}, c[1] = {30.f};
    CommSendFloats(host.link, 160, a, 1);
    ASSERT_TRUE(lateUntil([&] { return display.value(FeedbackBar::Left) == 63 / 255.f; }));

    Bytes burst = current(160, 1, {b[0]});
    link::encodeMessage(burst, 145, 0, nullptr, 0);
    const Bytes after = current(160, 1, {c[0]});
    burst.insert(burst.end(), after.begin(), after.end());
    CommSendRaw(host.link, burst.data(), burst.size());
    ASSERT_TRUE(lateUntil([&] { return display.value(FeedbackBar::Left) == 126 / 255.f; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    f.takeNewestValues();
    EXPECT_EQ(display.value(FeedbackBar::Left), 126 / 255.f);  // behind the reward: waits
    EXPECT_EQ(f.rewardCount, 0u);
    ASSERT_TRUE(tickUntil(f, [&] { return display.value(FeedbackBar::Left) == 189 / 255.f; }));
    EXPECT_EQ(f.rewardCount, 1u);
    EXPECT_EQ(display.points, 1u);
}

// The host closes mid-round: what it said before still counts, the link is
// reported with its reason and the message, and the next host that listens
// there is found without a key and hears ready again.
TEST_F(FeederLinkTest, HostKilledMidRoundComesBackByItself)
{
    const std::vector<bool>& heard = linkChanges;  // what a listener of the link hears, as the frame takes the news
    auto host = std::make_unique<Host>();
    const std::uint16_t port = host->port();
    useHost(port);
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    f.connect();
    f.start();
    ASSERT_TRUE(host->accept());
    EXPECT_EQ(host->next(), "130/1");
    CommSendFrame(host->link, 145, 0, nullptr, 0);
    host.reset();
    EXPECT_TRUE(tickUntil(f, [&] { return board.hasMessage(); }));
    EXPECT_FALSE(f.isConnected());
    EXPECT_EQ(f.rewardCount, 1u);
    EXPECT_TRUE(logHas("Hovex: Connection lost (the host closed the connection)\n"));
    EXPECT_EQ(board.currentMessage(), kTcpMessage);

    LinkHealth down = f.linkHealth();
    EXPECT_FALSE(down.connected);
    EXPECT_EQ(down.drops, 1u);
    EXPECT_EQ(down.reconnections, 0u);
    EXPECT_EQ(down.peer, "127.0.0.1:" + std::to_string(port));

    host = std::make_unique<Host>(port);
    ASSERT_TRUE(host->accept(3000));
    EXPECT_EQ(host->next(), "130/1");
    EXPECT_TRUE(tickUntil(f, [&] { return !board.hasMessage(); }));
    CommSendFrame(host->link, 145, 0, nullptr, 0);
    EXPECT_TRUE(tickUntil(f, [&] { return f.rewardCount == 2; }));
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));
    const LinkHealth up = f.linkHealth();
    EXPECT_TRUE(up.connected);
    EXPECT_TRUE(up.heard);
    EXPECT_FALSE(up.legacy);
    EXPECT_EQ(up.drops, 1u);
    EXPECT_EQ(up.reconnections, 1u);
    EXPECT_LT(std::chrono::steady_clock::now() - up.lastArrival, std::chrono::seconds(5));
}

// A host that sends heartbeats, frozen after its first (a stopped process,
// a pulled cable): the game closes the connection itself within the
// silence limit.
TEST_F(FeederLinkTest, ASilentHostIsClosedWithinTheLimitAndSaidOnScreen)
{
    RawTcpHost host;
    useHost(host.port());
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    f.connect();
    host.accept();
    host.write(heartbeat());
    const auto t0 = Clock::now();
    std::uint8_t b[4096];
    while (::recv(host.fd, b, sizeof b, 0) > 0) {  // heartbeats, then the end
    }
    const auto closedAfter = Clock::now() - t0;
    EXPECT_GT(closedAfter, std::chrono::milliseconds(1900));
    EXPECT_LT(closedAfter, std::chrono::milliseconds(2600));
    EXPECT_TRUE(tickUntil(f, [&] { return board.hasMessage(); }));
    EXPECT_TRUE(logHas("Hovex: Connection lost (no data from the host for 2 s)\n"));
}

// An older host sends neither hello nor heartbeats, in either generation and
// over either transport, and is quiet between its messages for longer than
// the silence limit: it keeps its link, nothing is shown, and what it sends
// after the quiet stretch counts.
TEST_F(FeederLinkTest, AnOlderHostWithoutHeartbeatsKeepsItsLinkThroughQuietStretches)
{
    struct Case {
        const char* name;
        bool serial;
        bool legacy;
    };
    for (const Case& c : {Case{"tcp, current", false, false}, Case{"tcp, legacy", false, true},
                          Case{"serial, current", true, false}, Case{"serial, legacy", true, true}}) {
        SCOPED_TRACE(c.name);
        resetLogForTests(logPath.c_str());
        board.clearMessage();
        cfg().clear();
        cfg().set("legacy_compat", c.legacy ? "on" : "off");
        RawTcpHost tcp;
        Pty pty;
        if (c.serial) {
            setenv("KELVANE_COM9", pty.path, 1);
            cfg().set("comm_port", "9");
        } else {
            useHost(tcp.port());
        }
        HovexNumberFeeder f(cfg(), board);
        attach(f);
        f.connect();
        f.start();
        if (!c.serial) tcp.accept();
        ASSERT_TRUE(c.serial || tcp.fd >= 0);
        if (c.serial) {
            ASSERT_FALSE(pty.next(link::FrameKind::Hello).empty());  // the device is open
        }
        const Bytes reward = c.legacy ? legacyFrame(145, 0) : current(145, 0);
        auto say = [&](const Bytes& b) {
            if (c.serial) pty.write(b);
            else tcp.write(b);
        };
        for (unsigned said = 1; said <= 2; ++said) {
            say(reward);
            EXPECT_TRUE(tickUntil(f, [&] { return f.rewardCount == said; }, 1.0));
            tickUntil(f, [] { return false; }, 2.6);  // quiet, beyond the silence limit
            EXPECT_TRUE(f.isConnected());
            EXPECT_FALSE(board.hasMessage()) << board.currentMessage();
        }
        EXPECT_FALSE(logHas("Hovex: Connection lost")) << log();
        unsetenv("KELVANE_COM9");
    }
}

// An older host is not judged by silence, so a host whose computer has gone
// (a pulled cable, a power cut) must be found by TCP itself. Run in a
// network namespace of its own (tests/game/feedback/CMakeLists.txt), where
// taking the loopback down under a standing connection is exactly that.
TEST_F(FeederLinkTest, AVanishedOlderTcpHostIsFoundByTcpItself)
{
    if (!std::getenv("KELVANE_OWN_NETNS")) GTEST_SKIP() << "needs a network namespace of its own";
    RawTcpHost host;
    useHost(host.port());
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    f.connect();
    host.accept();
    host.write(current(145, 0));
    ASSERT_TRUE(tickUntil(f, [&] { return f.rewardCount == 1; }));
    ASSERT_EQ(std::system("ip link set lo down"), 0);
    const auto t0 = Clock::now();
    EXPECT_TRUE(tickUntil(f, [&] { return board.hasMessage(); }, 12.0));
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(9));
    EXPECT_TRUE(logHas("Hovex: Connection lost (Connection timed out)\n")) << log();
}

// A serial host with heartbeats that falls quiet is reported lost, but what
// it sends just after (here at once, 2 s and a little after its last frame)
// is read, not thrown away by a device closed and reopened, and the link
// stands again.
TEST_F(FeederLinkTest, WhatASerialHostSendsAfterFallingQuietIsNotLost)
{
    Pty pty;
    setenv("KELVANE_COM9", pty.path, 1);
    cfg().set("comm_port", "9");
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    f.connect();
    f.start();
    ASSERT_FALSE(pty.next(link::FrameKind::Hello).empty());
    Bytes hello;
    link::encodeHello(hello);
    pty.write(hello);
    EXPECT_EQ(pty.next(), (Bytes{0x4B, 130, 1}));

    ASSERT_TRUE(tickUntil(f, [&] { return board.hasMessage(); }, 3.5));
    EXPECT_TRUE(logHas("Hovex: Connection lost (no data from the host for 2 s)\n"));
    pty.write(current(145, 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // longer than any pause before a reopen
    EXPECT_TRUE(tickUntil(f, [&] { return f.rewardCount == 1 && !board.hasMessage(); }, 2.0));
    EXPECT_TRUE(f.isConnected());
    EXPECT_EQ(pty.next(), (Bytes{0x4B, 130, 1}));  // ready again for the host that is back
    unsetenv("KELVANE_COM9");
}

// A main thread held up for 3 s (a course load) stops neither the
// heartbeats to the host nor the reading: the host keeps the link, and
// what it sent meanwhile is there, stamped when it came.
// A volume list longer than a list takes (code 176 with 9 entries, the
// ninth the master volume): the first eight are read, and the log says once
// that the master volume in it was not, and how to send it.
TEST_F(FeederLinkTest, AVolumeListBeyondEightEntriesIsSaidInTheLog)
{
    Host host;
    useHost(host.port());
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    f.connect();
    ASSERT_TRUE(host.accept());
    const float list[9] = {0.f, 0.f, 0.25f, 0.5f, 0.f, 0.f, 0.f, 0.f, 0.75f};
    CommSendFloats(host.link, 176, list, 9);
    CommSendFloats(host.link, 176, list, 9);
    CommSendFloats(host.link, 177, list, 8);  // slots 1..8: the master volume is in it
    CommSendFrame(host.link, 145, 0, nullptr, 0);
    ASSERT_TRUE(tickUntil(f, [&] { return f.rewardCount == 1; }));
    const std::vector<std::pair<std::string, float>> expected = {
        {"motor.ogg", 0.25f}, {"wake.ogg", 0.5f}, {"motor.ogg", 0.25f}, {"wake.ogg", 0.5f},
        {"motor.ogg", 0.f},   {"wake.ogg", 0.25f}, {"master", 0.f}};
    EXPECT_EQ(volumes, expected);
    const std::string line = "Hovex: A volume list (code 176) of 9 entries: only the first 8 are read; the master "
                             "volume in it is ignored (code 184 sets it)\n";
    const std::string text = log();
    ASSERT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find(line), text.rfind(line));
}

TEST_F(FeederLinkTest, AStalledMainThreadKeepsTheLinkAlive)
{
    Host host;
    useHost(host.port());
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    f.connect();
    ASSERT_TRUE(host.accept());
    const std::uint64_t beatsBefore = CommGetStats(host.link).heartbeatsIn;
    const auto stallStart = Clock::now();
    std::thread hostSide([&] {
        for (int i = 0; i < 30; ++i) {
            CommMessageCheck(host.link, 100);  // the host keeps reading, and judging silence
            if (i == 10) CommSendFrame(host.link, 145, 0, nullptr, 0);
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(3));  // no tick at all
    hostSide.join();
    EXPECT_TRUE(CommLinkUp(host.link));
    EXPECT_GE(CommGetStats(host.link).heartbeatsIn - beatsBefore, 5u);
    f.tick(0.025f);
    EXPECT_EQ(f.rewardCount, 1u);
    EXPECT_LT(f.lastArrival() - stallStart, std::chrono::milliseconds(2000));
    EXPECT_FALSE(board.hasMessage());
    EXPECT_TRUE(f.isConnected());
}

// The first half of a message, a pause of the reader, the second half
// meanwhile: the message is whole.
TEST_F(FeederLinkTest, AMessageSplitAcrossAStallIsKept)
{
    Host host;
    useHost(host.port());
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    f.connect();
    ASSERT_TRUE(host.accept());
    const Bytes whole = current(163, 1, {50.f});
    CommSendRaw(host.link, whole.data(), 6);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    CommSendRaw(host.link, whole.data() + 6, whole.size() - 6);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    f.tick(0.025f);
    EXPECT_EQ(display.value(FeedbackBar::Right), 1.f);
}

TEST_F(FeederLinkTest, LegacyModeDecodesBytesAndNeverSaysReady)
{
    Host host;
    useHost(host.port());
    cfg().set("legacy_compat", "on");
    auto f = std::make_unique<HovexNumberFeeder>(cfg(), board);
    attach(*f);
    f->setColourMode(1);
    f->connect();
    ASSERT_TRUE(host.accept());
    f->start();
    CommSetLegacy(host.link, 1, 0);  // a legacy host sends legacy frames, whatever the transport
    CommSendFrame(host.link, 161, 200, nullptr, 0);
    tickUntil(*f, [&] { return display.value(FeedbackBar::Target) > 0; });
    EXPECT_EQ(display.value(FeedbackBar::Target), 200 / 255.f);
    f.reset();
    EXPECT_EQ(host.next(), "130/7");  // the goodbye, and no ready before it
    EXPECT_FALSE(logHas("following the host"));
}

// The frames tell the generations apart: a host of the other generation
// than legacy_compat says is followed, and the log says so once.
TEST_F(FeederLinkTest, AHostOfTheOtherGenerationIsFollowedAndLogged)
{
    for (const bool configuredLegacy : {false, true}) {
        SCOPED_TRACE(configuredLegacy);
        display = FakeDisplay{};
        resetLogForTests(logPath.c_str());
        Host host;
        useHost(host.port());
        cfg().set("legacy_compat", configuredLegacy ? "on" : "off");
        HovexNumberFeeder f(cfg(), board);
        attach(f);
        f.connect();
        ASSERT_TRUE(host.accept());
        f.start();
        CommSetLegacy(host.link, configuredLegacy ? 0 : 1, 0);
        for (int i = 0; i < 2; ++i) {
            if (configuredLegacy) {
                const float v = 50.f;
                CommSendFloats(host.link, 163, &v, 1);
            } else {
                CommSendFrame(host.link, 163, 255, nullptr, 0);
            }
        }
        EXPECT_TRUE(tickUntil(f, [&] { return display.value(FeedbackBar::Right) == 1.f; }));
        const std::string line = configuredLegacy
                                     ? "Hovex: The host sends current frames but legacy_compat is on; following the host\n"
                                     : "Hovex: The host sends legacy frames but legacy_compat is off; following the host\n";
        const std::string text = log();
        ASSERT_NE(text.find(line), std::string::npos);
        EXPECT_EQ(text.find(line), text.rfind(line));  // once
        if (configuredLegacy) {
            EXPECT_EQ(host.next(), "130/1");  // a current host hears ready
        }
    }
}

TEST_F(FeederLinkTest, AFloodIsTakenOverSeveralFramesWithoutLoss)
{
    Host host;
    useHost(host.port());
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    f.connect();
    ASSERT_TRUE(host.accept());
    const int total = HovexNumberFeeder::kMaxMessagesPerPump + 5000;
    for (int i = 0; i < total; ++i) CommSendFrame(host.link, 145, 0, nullptr, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    f.tick(0);
    EXPECT_LE(f.rewardCount, static_cast<unsigned>(HovexNumberFeeder::kMaxMessagesPerPump));
    tickUntil(f, [&] { return f.rewardCount == static_cast<unsigned>(total); });
    EXPECT_EQ(f.rewardCount, static_cast<unsigned>(total));
}

TEST_F(FeederLinkTest, SerialByComNumberInEitherGeneration)
{
    for (bool legacy : {false, true}) {
        SCOPED_TRACE(legacy);
        Pty pty;
        setenv("KELVANE_COM9", pty.path, 1);
        const char* words[] = {"COMM9"};
        cfg().set("legacy_compat", legacy ? "on" : "off");
        auto f = createNumberFeeder(words, 1, cfg(), board);
        attach(*f);
        EXPECT_FALSE(pty.next(link::FrameKind::Hello).empty());  // the game has opened the line
        EXPECT_TRUE(serviceUntil(*f, [&] { return logHas("Connecting with comm port: COM9\n"); }));
        EXPECT_TRUE(f->isConnected());
        f->start();
        Bytes hello;
        link::encodeHello(hello);
        pty.write(hello);  // the host is there
        if (!legacy) {
            EXPECT_EQ(pty.next(), (Bytes{0x4B, 130, 1}));
        }

        display = FakeDisplay{};
        pty.write(legacy ? legacyFrame(163, 51) : current(163, 1, {50.f}));
        tickUntil(*f, [&] { return display.value(FeedbackBar::Right) > 0; });
        EXPECT_EQ(display.value(FeedbackBar::Right), legacy ? 51 / 255.f : 1.f);
        EXPECT_FALSE(pty.next(link::FrameKind::Heartbeat).empty());  // heartbeats on serial too
        f.reset();
        EXPECT_EQ(pty.next(), legacy ? (Bytes{0x4C, 130, 7}) : (Bytes{0x4B, 130, 7}));
    }
    unsetenv("KELVANE_COM9");
}

// A serial host that stops sending (killed, with the line still there) is
// dropped after the silence limit; when a host speaks on the line again the
// message clears and the host hears ready; a host that restarts before the
// limit says hello, which is answered with ready too.
TEST_F(FeederLinkTest, SerialHostKilledAndRestartedOnTheSameLine)
{
    Pty pty;
    setenv("KELVANE_COM9", pty.path, 1);
    cfg().set("comm_port", "9");
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    f.connect();
    f.start();
    ASSERT_FALSE(pty.next(link::FrameKind::Hello).empty());  // what came before the open is discarded
    Bytes hello;
    link::encodeHello(hello);
    pty.write(hello);
    EXPECT_EQ(pty.next(), (Bytes{0x4B, 130, 1}));

    pty.write(hello);  // restarted at once: no silence in between
    EXPECT_EQ(pty.next(), (Bytes{0x4B, 130, 1}));
    EXPECT_TRUE(tickUntil(f, [&] { return logHas("Hovex: The host has started again\n"); }));

    // Killed: nothing more on the line.
    EXPECT_TRUE(tickUntil(f, [&] { return board.hasMessage(); }, 3.5));
    EXPECT_EQ(board.currentMessage(), kSerialMessage);
    EXPECT_TRUE(logHas("Hovex: Connection lost (no data from the host for 2 s)\n"));

    // The line is reopened by itself; the restarted host speaks.
    ASSERT_FALSE(pty.next(link::FrameKind::Hello, 3000).empty());
    pty.write(hello);
    EXPECT_EQ(pty.next(), (Bytes{0x4B, 130, 1}));
    EXPECT_TRUE(tickUntil(f, [&] { return !board.hasMessage(); }));
    unsetenv("KELVANE_COM9");
}

TEST_F(FeederLinkTest, SerialFailureSaysWhyAndAsksForTheCKey)
{
    setenv("KELVANE_COM4", "/nonexistent/tty", 1);
    cfg().set("comm_port", "4");
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    f.connect();
    ASSERT_TRUE(serviceUntil(f, [&] { return board.hasMessage(); }));
    EXPECT_FALSE(f.isConnected());
    EXPECT_EQ(board.currentMessage(), kSerialMessage);
    EXPECT_TRUE(logHas("Hovex: Cannot open COM4: No such file or directory\n"));
    unsetenv("KELVANE_COM4");
}

// An error the game cannot run past stays on screen while the link fails
// and when the host then comes; the log has both.
TEST_F(FeederLinkTest, AFatalErrorOnScreenOutlastsTheLink)
{
    const std::uint16_t port = freePort();
    useHost(port);
    board.showFatalMessage("Error(202): Could not load assets.");
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    f.connect();
    ASSERT_TRUE(serviceUntil(f, [&] { return logHas("Hovex: Connection failure reason: "); }, 3.0));
    f.service();
    EXPECT_EQ(board.currentMessage(), "Error(202): Could not load assets.");
    Host host(port);
    f.connect();
    ASSERT_TRUE(host.accept(6000));
    CommSendFrame(host.link, 145, 0, nullptr, 0);
    ASSERT_TRUE(tickUntil(f, [&] { return f.rewardCount == 1u; }));
    EXPECT_EQ(board.currentMessage(), "Error(202): Could not load assets.");
    EXPECT_TRUE(logHas("Error(202): Could not load assets.\n"));
}

// A digit key while the host is down plays the demo; the C key then tries
// the host (not the recording), and the host that comes takes over.
TEST_F(FeederLinkTest, DemoGivesWayToTheHostWhenItComes)
{
    const std::string dir = folder();
    writeFile("hovex_data.bin", {145, 0, 160, 10, 160, 20});
    ASSERT_EQ(chdir(dir.c_str()), 0);  // the game runs in its own folder
    const std::uint16_t port = freePort();
    useHost(port);
    std::unique_ptr<NumberFeeder> feeder = createNumberFeeder(nullptr, 0, cfg(), board);
    NumberFeeder& f = *feeder;
    attach(f);
    ASSERT_TRUE(serviceUntil(f, [&] { return board.hasMessage(); }));  // the failed connection says so
    f.start();
    startDemoPlayback(f);
    ASSERT_TRUE(f.isPlayingBack());
    EXPECT_FALSE(board.hasMessage());  // the user chose the demo
    f.tick(0);
    f.tick(0);
    startDemoPlayback(f);  // again: back to the first record
    f.tick(0);
    EXPECT_EQ(f.rewardCount, 2u);
    EXPECT_TRUE(logHas("Starting demo playback of hovex_data.bin\n"));
    EXPECT_TRUE(logHas("Hovex: Playing back hovex_data.bin (3 records)\n"));

    f.connect();  // the C key
    f.tick(0);
    EXPECT_EQ(f.rewardCount, 2u);  // not the recording from its start
    EXPECT_TRUE(f.isPlayingBack());
    EXPECT_FALSE(board.hasMessage());    // a failed try does not freeze the demo

    Host host(port);
    ASSERT_TRUE(host.accept(6000));
    EXPECT_TRUE(tickUntil(f, [&] { return !f.isPlayingBack(); }));
    EXPECT_TRUE(logHas("Hovex: The host is here; demo playback ends\n"));
    EXPECT_EQ(host.next(), "130/1");
    feeder.reset();
    EXPECT_EQ(host.next(), "130/7");
}

// The demo's race, its reward ticks and the name it spelled are the demo's:
// the host's session starts on a clean round with none of them.
TEST_F(FeederLinkTest, TheHostsSessionKeepsNothingOfTheDemo)
{
    const std::string dir = folder();
    writeFile("hovex_data.bin", {128, 0, 0, 'D', 0, 'e', 0, 'm', 0, 'o', 0, 0, 128, 48, 145, 0, 145, 0, 145, 0});
    ASSERT_EQ(chdir(dir.c_str()), 0);
    const std::uint16_t port = freePort();
    useHost(port);
    std::unique_ptr<NumberFeeder> feeder = createNumberFeeder(nullptr, 0, cfg(), board);
    NumberFeeder& f = *feeder;
    attach(f);
    ASSERT_TRUE(serviceUntil(f, [&] { return board.hasMessage(); }));
    f.start();
    Round& r = round();
    r.firstCourseLoaded = true;
    r.state = RoundState::Racing;  // the digit's round runs
    startDemoPlayback(f);
    for (int i = 0; i < 10; ++i) f.tick(0);
    ASSERT_EQ(titles, std::vector<std::string>{"Results for Demo"});
    ASSERT_EQ(f.rewardCount, 3u);
    r.roundScore = 3;  // as the HUD credits the ticks
    r.creditedPoints = 3;
    r.roundsPlayed = 2;  // two demo rounds before this one
    r.averageScore = 4.f;

    Host host(port);
    f.connect();  // the C key: tried now
    ASSERT_TRUE(host.accept(6000));
    ASSERT_TRUE(tickUntil(f, [&] { return !f.isPlayingBack(); }));
    EXPECT_EQ(f.rewardCount, 0u);
    EXPECT_EQ(display.points, 0u);
    EXPECT_EQ(titles.back(), "") << "no demo title on the session's results";
    round();  // the round's step takes the host's commands
    EXPECT_EQ(r.state, RoundState::NewCourse) << "the demo's race is given up";
    EXPECT_FALSE(r.startRequested);
    EXPECT_EQ(r.roundScore, 0u);
    EXPECT_EQ(r.creditedPoints, 0u);
    EXPECT_EQ(r.roundsPlayed, 0u);
    EXPECT_EQ(r.averageScore, 0.f);

    CommSendFrame(host.link, 145, 0, nullptr, 0);
    EXPECT_TRUE(tickUntil(f, [&] { return f.rewardCount == 1u; })) << "the host's own ticks count from 0";
    feeder.reset();
}
