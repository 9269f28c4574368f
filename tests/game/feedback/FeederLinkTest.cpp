#include "platform/link/CommLink.h"
#include "FeederFixture.h"
#include "platform/link/FrameCodec.h"
#include "feedback/HovexNumberFeeder.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <thread>
#include <unistd.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// The host's end: a listener and the link of the game that connected.
struct Host {
    CommListener* listener = CommListen("127.0.0.1", 0);
    CommLink* link = CommObject();
    ~Host()
    {
        CommObjectFree(link);
        CommListenerFree(listener);
    }
    std::uint16_t port() const { return CommListenerPort(listener); }
    bool accept()
    {
        CommDisconnect(link);
        return CommAccept(listener, link, 2000) == 0;
    }
    // The next message from the game as "code/value", or "" after `ms`.
    std::string next(int ms = 1000)
    {
        std::uint8_t b[1600];
        if (!CommMessageCheck(link, ms) || CommReceiveMessage(link, -1, b, sizeof b) < 2) return "";
        return std::to_string(b[0]) + "/" + std::to_string(b[1]);
    }
};

// Ticks like the main loop until `done` or a second has passed.
template <class F>
void tickUntil(NumberFeeder& f, F done)
{
    for (int i = 0; i < 40 && !done(); ++i) {
        f.tick(0.025f);
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

} // namespace

class FeederLinkTest : public FeederTest {
protected:
    void useHost(const Host& h, const char* name = "127.0.0.1")
    {
        cfg().set("hostname", name);
        cfg().set("port", std::to_string(h.port()));
    }
};

TEST_F(FeederLinkTest, ConnectsSaysReadyOnceStartedAndGoodbyeAtTheEnd)
{
    Host host;
    const std::string port = std::to_string(host.port());
    const std::string portWord = "PORT=" + port;
    const char* words[] = {"ENET=127.0.0.1", portWord.c_str(), "WIN"};
    auto feeder = createNumberFeeder(words, 3);
    ASSERT_TRUE(host.accept());
    EXPECT_TRUE(feeder->isConnected());
    EXPECT_NE(log().find("Hovex: Connected (127.0.0.1:" + port + ", 17)\n"), std::string::npos);
    EXPECT_EQ(host.next(100), "");  // not ready before the first course
    feeder->start();
    EXPECT_EQ(host.next(), "130/1");

    feeder->connect();  // the C key: a reconnection after start says ready again
    ASSERT_TRUE(host.accept());
    EXPECT_EQ(host.next(), "130/1");
    feeder.reset();
    EXPECT_EQ(host.next(), "130/7");
}

TEST_F(FeederLinkTest, LocalhostCountsAsThisComputer)
{
    Host host;
    useHost(host, "localhost");
    HovexNumberFeeder f;
    f.connect();
    EXPECT_NE(log().find("Hovex: Connected (localhost:" + std::to_string(host.port()) + ", 17)\n"), std::string::npos);
    cfg().set("hostname", "");
    f.connect();
    EXPECT_NE(log().find("Hovex: Connected (localhost:"), std::string::npos);
}

TEST_F(FeederLinkTest, APortBeyond16BitsIsCutAsEverButSaidInTheLog)
{
    Host host;
    const unsigned port = host.port();
    cfg().set("hostname", "127.0.0.1");
    cfg().set("port", std::to_string(port + 65536));
    HovexNumberFeeder f;
    f.connect();
    ASSERT_TRUE(host.accept());
    EXPECT_TRUE(f.isConnected());
    EXPECT_NE(log().find("Hovex: port " + std::to_string(port + 65536) + " does not fit 16 bits; using " +
                         std::to_string(port) + ".\n"),
              std::string::npos)
        << log();
    EXPECT_NE(log().find("Hovex: Connected (127.0.0.1:" + std::to_string(port) + ", 17)\n"), std::string::npos);
}

TEST_F(FeederLinkTest, FailedConnectionLogsAndAsksForTheCKey)
{
    std::uint16_t port;
    {
        Host gone;
        port = gone.port();
    }
    cfg().set("hostname", "127.0.0.1");
    cfg().set("port", std::to_string(port));
    HovexNumberFeeder f;
    f.connect();
    EXPECT_FALSE(f.isConnected());
    EXPECT_NE(log().find("Hovex: Connection failure (127.0.0.1:" + std::to_string(port) + ", 17)\n"), std::string::npos);
    EXPECT_EQ(currentMessage(), "Warning: Connection Error #102!\nPress 'c' on the keyboard to connect.");
    f.tick(0);  // pumping an idle feeder is harmless
}

TEST_F(FeederLinkTest, LiveValuesReachTheBarsInTheNextTick)
{
    Host host;
    useHost(host);
    HovexNumberFeeder f;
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

TEST_F(FeederLinkTest, HostKilledMidRoundThenTheCKeyReconnects)
{
    Host host;
    useHost(host);
    HovexNumberFeeder f;
    f.connect();
    ASSERT_TRUE(host.accept());
    CommSendFrame(host.link, 145, 0, nullptr, 0);
    CommDisconnect(host.link);
    tickUntil(f, [&] { return !f.isConnected(); });
    EXPECT_FALSE(f.isConnected());
    EXPECT_EQ(f.rewardCount, 1u);  // what came before the end still counts
    EXPECT_NE(log().find("Hovex: Connection lost\n"), std::string::npos);
    EXPECT_FALSE(hasMessage());    // a dropped link shows nothing

    f.connect();
    ASSERT_TRUE(host.accept());
    EXPECT_TRUE(f.isConnected());
    CommSendFrame(host.link, 145, 0, nullptr, 0);
    tickUntil(f, [&] { return f.rewardCount == 2; });
    EXPECT_EQ(f.rewardCount, 2u);
}

TEST_F(FeederLinkTest, LegacyModeDecodesBytesAndNeverSaysReady)
{
    Host host;
    useHost(host);
    cfg().set("legacy_compat", "on");
    setColourMode(1);
    auto f = std::make_unique<HovexNumberFeeder>();
    f->connect();
    ASSERT_TRUE(host.accept());
    f->start();
    CommSetLegacy(host.link, 1, 0);  // a legacy host sends legacy frames, whatever the transport
    CommSendFrame(host.link, 161, 200, nullptr, 0);
    tickUntil(*f, [&] { return display.value(FeedbackBar::Target) > 0; });
    EXPECT_EQ(display.value(FeedbackBar::Target), 200 / 255.f);
    f.reset();
    EXPECT_EQ(host.next(), "130/7");  // the goodbye, and no ready before it
}

TEST_F(FeederLinkTest, AFloodIsTakenOverSeveralFramesWithoutLoss)
{
    Host host;
    useHost(host);
    HovexNumberFeeder f;
    f.connect();
    ASSERT_TRUE(host.accept());
    const int total = HovexNumberFeeder::kMaxMessagesPerPump + 5000;
    for (int i = 0; i < total; ++i) CommSendFrame(host.link, 145, 0, nullptr, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    f.tick(0);
    EXPECT_LE(f.rewardCount, static_cast<unsigned>(HovexNumberFeeder::kMaxMessagesPerPump));
    tickUntil(f, [&] { return f.rewardCount == static_cast<unsigned>(total); });
    EXPECT_EQ(f.rewardCount, static_cast<unsigned>(total));
}

namespace {
struct Pty {
    int master = -1, slave = -1;
    char path[128] = {};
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
    std::vector<std::uint8_t> read(int ms = 1000)
    {
        pollfd p{master, POLLIN, 0};
        std::vector<std::uint8_t> out(64);
        const ssize_t n = poll(&p, 1, ms) > 0 ? ::read(master, out.data(), out.size()) : 0;
        out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return out;
    }
};
} // namespace

TEST_F(FeederLinkTest, SerialByComNumberInEitherGeneration)
{
    for (bool legacy : {false, true}) {
        Pty pty;
        setenv("KELVANE_COM9", pty.path, 1);
        const char* words[] = {"COMM9"};
        cfg().set("legacy_compat", legacy ? "on" : "off");
        auto f = createNumberFeeder(words, 1);
        EXPECT_NE(log().find("Connecting with comm port: COM9\n"), std::string::npos);
        ASSERT_TRUE(f->isConnected()) << legacy;
        f->start();
        std::vector<std::uint8_t> ready;
        if (!legacy) link::encodeMessage(ready, 130, 1, nullptr, 0);
        EXPECT_EQ(pty.read(legacy ? 100 : 1000), ready);

        std::vector<std::uint8_t> wire;
        if (legacy) {
            link::encodeLegacy(wire, 163, 51);
        } else {
            const float v = 50.f;
            link::encodeMessage(wire, 163, 1, reinterpret_cast<const std::uint8_t*>(&v), 4);
        }
        ASSERT_EQ(::write(pty.master, wire.data(), wire.size()), static_cast<ssize_t>(wire.size()));
        display = FakeDisplay{};
        tickUntil(*f, [&] { return display.value(FeedbackBar::Right) > 0; });
        EXPECT_EQ(display.value(FeedbackBar::Right), legacy ? 51 / 255.f : 1.f);
        f.reset();
        std::vector<std::uint8_t> bye;
        if (legacy) link::encodeLegacy(bye, 130, 7);
        else link::encodeMessage(bye, 130, 7, nullptr, 0);
        EXPECT_EQ(pty.read(), bye);
    }
    unsetenv("KELVANE_COM9");
}

TEST_F(FeederLinkTest, SerialFailureAsksForTheCKey)
{
    setenv("KELVANE_COM4", "/nonexistent/tty", 1);
    cfg().set("comm_port", "4");
    HovexNumberFeeder f;
    f.connect();
    EXPECT_FALSE(f.isConnected());
    EXPECT_EQ(currentMessage(), "Warning: Connection Error #101!\nPress 'c' on the keyboard to connect.");
    unsetenv("KELVANE_COM4");
}
