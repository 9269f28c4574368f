#include "platform/link/Channel.h"
#include "platform/link/CommLink.h"
#include "platform/link/FrameCodec.h"
#include "platform/link/FrameReader.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace kelvane;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Good for comparing two counts, not as an exact number: it includes the entries "." and ".." and
// the descriptor opendir() itself holds, the same surplus each time.
int openFds()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

// A listener and the game-side link connected to it.
struct TcpPair {
    // Port 0 lets the system pick a free one, which CommListenerPort() then tells.
    CommListener* listener = CommListen("127.0.0.1", 0);
    CommLink* game = CommObject();
    CommLink* host = CommObject();

    TcpPair()
    {
        EXPECT_NE(listener, nullptr);
        CommSetOptions(game, kCommOptionNoDelay);
        // Connecting before accepting works in one thread, because the kernel completes the
        // connection while it waits in the listener's queue.
        EXPECT_EQ(CommConnect(game, "ethernet", "127.0.0.1", CommListenerPort(listener), kCommFramed | kCommLocalPeer), 0);
        EXPECT_EQ(CommAccept(listener, host, 1000), 0);
    }
    ~TcpPair()
    {
        CommObjectFree(game);
        CommObjectFree(host);
        CommListenerFree(listener);
    }
};

// Receives on `link` until a message comes or `ms` pass.
Bytes receive(CommLink* link, int ms = 1000)
{
    std::uint8_t buffer[1600];
    // An empty result means no message: a record has at least its four header bytes.
    if (!CommMessageCheck(link, ms)) return {};
    const int n = CommReceiveMessage(link, -1, buffer, sizeof buffer);
    return Bytes(buffer, buffer + n);
}

// A raw TCP peer that accepts one connection and writes whatever the test says.
struct RawHost {
    CommListener* listener = CommListen("127.0.0.1", 0);
    int fd = -1;
    CommLink* game = CommObject();

    RawHost()
    {
        const int lfd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int one = 1;
        setsockopt(lfd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        bind(lfd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(lfd, 1);
        // The port was left at 0, so bind() chose a free one; this reads back which.
        socklen_t len = sizeof a;
        getsockname(lfd, reinterpret_cast<sockaddr*>(&a), &len);
        EXPECT_EQ(CommConnect(game, "ethernet", "127.0.0.1", ntohs(a.sin_port), kCommFramed), 0);
        // The connection is already waiting here, so this does not block unless the connect above
        // failed.
        fd = accept(lfd, nullptr, nullptr);
        ::close(lfd);
    }
    ~RawHost()
    {
        CommObjectFree(game);
        if (fd >= 0) ::close(fd);
        CommListenerFree(listener);
    }
    // MSG_NOSIGNAL turns a write to a closed connection into a failed check instead of a signal
    // that ends the test program.
    void write(const Bytes& b) { ASSERT_EQ(::send(fd, b.data(), b.size(), MSG_NOSIGNAL), static_cast<ssize_t>(b.size())); }
};

// Gives the bytes as they go over the wire, so a test can cut them or mix them with others.
Bytes frame(std::uint8_t code, std::uint8_t count, const Bytes& payload = {})
{
    Bytes out;
    link::encodeMessage(out, code, count, payload.data(), payload.size());
    return out;
}

} // namespace

TEST(CommLink, MessagesTravelBothWaysAsRecords)
{
    TcpPair p;
    const float floats[3] = {5.f, 50.f, -3.f};
    ASSERT_EQ(CommSendFloats(p.host, 162, floats, 3), 0);
    const Bytes got = receive(p.game);
    // Four header bytes and three floats of four bytes each.
    ASSERT_EQ(got.size(), 16u);
    EXPECT_EQ(got[0], 162);
    EXPECT_EQ(got[1], 3);
    EXPECT_EQ(got[2], 0);
    EXPECT_EQ(got[3], 0);
    float second;
    // The floats start at byte 4, so the second is at 8. Copying avoids reading a float through a
    // byte pointer.
    std::memcpy(&second, got.data() + 8, 4);
    EXPECT_EQ(second, 50.f);

    std::uint8_t out[100];
    // Without a payload the built message is two bytes, code and count; the other end still hands
    // over a record of four.
    ASSERT_EQ(CommBuildMessage(p.game, out, sizeof out, 130, 1, 0, 0), 2);
    ASSERT_EQ(CommSendMessage(p.game, out, 0), 0);
    EXPECT_EQ(receive(p.host), (Bytes{130, 1, 0, 0}));
}

TEST(CommLink, RecordThatDoesNotFitTheBufferIsDroppedNotOverrun)
{
    TcpPair p;
    const float floats[4] = {1, 2, 3, 4};
    CommSendFloats(p.host, 160, floats, 4);
    CommSendFrame(p.host, 145, 0, nullptr, 0);
    // The first record takes 4 + 4 * 4 = 20 bytes, so it cannot fit. The receive returns 0 and the
    // record is gone: the next one read is 145.
    std::uint8_t small[8];
    ASSERT_TRUE(CommMessageCheck(p.game, 1000));
    EXPECT_EQ(CommReceiveMessage(p.game, -1, small, sizeof small), 0);
    EXPECT_EQ(receive(p.game), (Bytes{145, 0, 0, 0}));
}

TEST(CommLink, HostClosingIsSeenAfterItsLastMessagesAreRead)
{
    TcpPair p;
    for (int i = 0; i < 3; ++i) CommSendFrame(p.host, 145, static_cast<std::uint8_t>(i), nullptr, 0);
    CommDisconnect(p.host);
    // Let the close arrive together with the messages.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int got = 0;
    // The link has to count as up until the queued messages are read, or the loop would end early.
    // The count byte carries 0, 1, 2, so the check inside covers the order as well.
    while (CommLinkUp(p.game) && CommMessageCheck(p.game, -1)) {
        std::uint8_t b[1600];
        if (CommReceiveMessage(p.game, -1, b, sizeof b)) {
            EXPECT_EQ(b[1], got++);
        }
    }
    EXPECT_EQ(got, 3);
    EXPECT_FALSE(CommLinkUp(p.game));
}

TEST(CommLink, GarbageAndAFrameCutInHalfLoseNoLaterMessage)
{
    RawHost h;
    // The payload is the float 5 in little-endian bytes.
    Bytes f = frame(162, 1, {0, 0, 0xA0, 0x40});
    h.write({0xA5, 0x00, 0xFF, 0xA5, 0x4B, 0x01});  // garbage, then a header start
    // Together with the header start just sent, this makes the reader drop a false beginning and
    // find the true one behind it, with the frame still incomplete.
    h.write(Bytes(f.begin(), f.begin() + 5));
    EXPECT_TRUE(receive(h.game, 100).empty());
    h.write(Bytes(f.begin() + 5, f.end()));
    EXPECT_EQ(receive(h.game).at(0), 162);
    EXPECT_GT(CommGetStats(h.game).bytesSkipped, 0u);
}

// A reader that pauses (the caller's frame loop held up) between the two
// halves of a frame must read what came meanwhile before judging the wait.
TEST(CommLink, AFrameWhoseHalvesCameDuringAPauseIsWhole)
{
    RawHost h;
    const Bytes f = frame(162, 1, {0, 0, 0xA0, 0x40});
    h.write(Bytes(f.begin(), f.begin() + 5));
    EXPECT_TRUE(receive(h.game, 50).empty());
    h.write(Bytes(f.begin() + 5, f.end()));
    // Nothing reads the link during this second; the other half waits in the socket.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    // A single check without waiting has to be enough.
    EXPECT_EQ(receive(h.game, -1).at(0), 162);
}

TEST(CommLink, AFalseHeaderDoesNotHoldBackGoodFramesForLong)
{
    RawHost h;
    // Looks like a header announcing 1000 payload bytes, then two real frames and silence.
    Bytes stream = {0xA5, 0x4B, 0x01, 0xA0, 0x01, 0xE8, 0x03};
    // The last two bytes above, E8 03, are 1000 in little-endian order. These frames lie where the
    // payload would be, and as the 1000 bytes do not come, the reader must give the header up and
    // search again behind it.
    Bytes good = frame(145, 0);
    stream.insert(stream.end(), good.begin(), good.end());
    good = frame(130, 2);
    stream.insert(stream.end(), good.begin(), good.end());
    h.write(stream);
    const auto t0 = Clock::now();
    EXPECT_EQ(receive(h.game, 2000), (Bytes{145, 0, 0, 0}));
    // Both frames came in one write, so giving up the false header must release the second along
    // with the first; 100 ms is enough.
    EXPECT_EQ(receive(h.game, 100), (Bytes{130, 2, 0, 0}));
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(1500));
}

TEST(CommLink, ASilentHostIsDownWithinThreeSeconds)
{
    RawHost h;
    Bytes beat;
    link::encodeHeartbeat(beat);
    h.write(beat);  // one heartbeat, then nothing at all
    const auto t0 = Clock::now();
    while (CommLinkUp(h.game) && Clock::now() - t0 < std::chrono::seconds(5)) {
        CommMessageCheck(h.game, -1);
        std::this_thread::sleep_for(std::chrono::milliseconds(25));  // one frame
    }
    EXPECT_FALSE(CommLinkUp(h.game));
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(3000));
}

// A peer that has never sent a heartbeat or a hello (an older host) is quiet
// between its messages by design: silence does not take its link down.
TEST(CommLink, APeerWithoutHeartbeatsIsNotJudgedBySilence)
{
    RawHost h;
    h.write(frame(145, 0));
    EXPECT_EQ(receive(h.game), (Bytes{145, 0, 0, 0}));
    const auto t0 = Clock::now();
    while (Clock::now() - t0 < std::chrono::milliseconds(3000)) {
        EXPECT_EQ(CommMessageCheck(h.game, -1), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_TRUE(CommLinkUp(h.game));
    h.write(frame(130, 2));
    EXPECT_EQ(receive(h.game), (Bytes{130, 2, 0, 0}));
}

TEST(CommLink, HeartbeatsKeepAQuietLinkUpAndStayInvisible)
{
    TcpPair p;
    const auto t0 = Clock::now();
    // Longer than the three seconds within which a silent link goes down, so heartbeats have to
    // keep this one up.
    while (Clock::now() - t0 < std::chrono::milliseconds(3200)) {
        // Heartbeats arrive during the loop, yet the check must not report them as messages.
        EXPECT_EQ(CommMessageCheck(p.game, -1), 0);
        EXPECT_EQ(CommMessageCheck(p.host, -1), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_TRUE(CommLinkUp(p.game));
    EXPECT_TRUE(CommLinkUp(p.host));
    // Four in 3.2 seconds is one every 0.8 seconds on average.
    EXPECT_GE(CommGetStats(p.game).heartbeatsIn, 4u);
    EXPECT_EQ(CommGetStats(p.game).messagesIn, 0u);
}

TEST(CommLink, ABlockedReaderIsNotTakenForDeadWhenHeartbeatsWereQueued)
{
    TcpPair p;
    // The game's frame loop is held up (a course load) for longer than the silence limit.
    std::this_thread::sleep_for(std::chrono::milliseconds(2600));
    // No call is made on the host's link during the sleep either, so heartbeats waiting here were
    // sent without its caller's help. This one check must take them in before the silence is
    // judged.
    CommMessageCheck(p.game, -1);
    EXPECT_TRUE(CommLinkUp(p.game));
}

TEST(CommLink, ConnectFailsCleanlyWhenNobodyListens)
{
    CommListener* l = CommListen("127.0.0.1", 0);
    // Opening a listener and freeing it again yields a port on which nobody listens.
    const std::uint16_t port = CommListenerPort(l);
    CommListenerFree(l);
    CommLink* link = CommObject();
    EXPECT_NE(CommConnect(link, "ethernet", "127.0.0.1", port, kCommFramed | kCommLocalPeer), 0);
    EXPECT_FALSE(CommLinkUp(link));
    // The ending .invalid is reserved and does not resolve. The same link is tried again after a
    // failure, so a failed connect must leave it usable.
    EXPECT_NE(CommConnect(link, "ethernet", "no-such-host.invalid", 5510, kCommFramed), 0);
    EXPECT_NE(CommConnect(link, "carrier pigeon", "x", 1, kCommFramed), 0);
    CommObjectFree(link);
}

// A wake that comes while a connection is being made (a second "try now",
// say) must not throw away a connection the host has already accepted: the
// host would read an end on it and wait for the next one in vain.
TEST(CommLink, AConnectionMadeWhileAWakeIsPendingIsKept)
{
    CommListener* l = CommListen("127.0.0.1", 0);
    int wake[2];
    ASSERT_EQ(pipe(wake), 0);
    // The byte is in the pipe before the connect begins, so the wake is pending during the whole
    // attempt.
    ASSERT_EQ(write(wake[1], "w", 1), 1);
    std::string error;
    link::Channel* channel = link::Channel::connectTcp("127.0.0.1", CommListenerPort(l), 1000, true, error, wake[0]);
    EXPECT_NE(channel, nullptr) << error;
    CommLink* host = CommObject();
    ASSERT_EQ(CommAccept(l, host, 1000), 0);
    const Bytes hello = {1, 2, 3};
    if (channel) {
        // The channel must be usable as well as present: the three bytes have to be taken at once.
        EXPECT_EQ(channel->writeSome(hello.data(), hello.size()), 3);
    }
    EXPECT_TRUE(CommLinkUp(host));
    delete channel;
    CommObjectFree(host);
    CommListenerFree(l);
    ::close(wake[0]);
    ::close(wake[1]);
}

TEST(CommLink, AThousandConnectsAndDisconnectsLeakNothing)
{
    CommListener* l = CommListen("127.0.0.1", 0);
    // Counted with the listener open and before the links exist. The second count comes after the
    // links are freed but before the listener is, so the two compare like with like.
    const int before = openFds();
    CommLink* game = CommObject();
    CommLink* host = CommObject();
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(CommConnect(game, "ethernet", "127.0.0.1", CommListenerPort(l), kCommFramed | kCommLocalPeer), 0);
        ASSERT_EQ(CommAccept(l, host, 1000), 0);
        // In odd rounds the host is disconnected here and again below, so disconnecting twice must
        // do no harm. The same two links serve all the rounds.
        if (i % 2) CommDisconnect(host);  // either side may go first
        CommDisconnect(game);
        CommDisconnect(host);
    }
    CommObjectFree(game);
    CommObjectFree(host);
    EXPECT_EQ(openFds(), before);
    CommListenerFree(l);
}

namespace {

// A pseudo-terminal pair: the link opens the terminal by its path, the
// test plays the host on the other side.
struct Pty {
    // -1 means not open, so the destructor closes just what is held.
    int master = -1, slave = -1;
    char path[128] = {};
    Pty()
    {
        EXPECT_EQ(openpty(&master, &slave, path, nullptr, nullptr), 0);
        // A read with nothing to fetch then returns instead of blocking the test.
        fcntl(master, F_SETFL, O_NONBLOCK);
    }
    ~Pty()
    {
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
    }
    // Lives as long as the terminal, so bytes left over from one call of next() are there for the
    // following one.
    link::FrameReader reader;
    // The next frame of `kind` from the link as (legacy, code, count); empty after `ms`.
    Bytes next(link::FrameKind kind = link::FrameKind::Message, int ms = 1000)
    {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        link::Frame f;
        for (;;) {
            // Frames already buffered are used up before more is read. Those of another kind are
            // discarded, so a heartbeat that comes before the wanted message is lost to later
            // calls.
            while (reader.next(Clock::now(), false, f))
                if (f.kind == kind) return Bytes{f.legacy, f.code, f.count};
            // Waiting for the remaining time only keeps unwanted frames from extending the limit.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) return {};
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) > 0) {
                std::uint8_t b[256];
                const ssize_t n = ::read(master, b, sizeof b);
                if (n > 0) reader.append(b, static_cast<std::size_t>(n), Clock::now());
            }
        }
    }
};

} // namespace

TEST(CommLink, SerialLegacyOverAPseudoTerminalByComNumber)
{
    Pty pty;
    // The variable maps the port's name to a path, which lets COM7 stand for the pseudo-terminal.
    setenv("KELVANE_COM7", pty.path, 1);
    CommLink* link = CommObject();
    ASSERT_EQ(CommConnect(link, "serial", "COM7", 9600, kCommFramed), 0);
    CommSetLegacy(link, 1, 0);
    EXPECT_NE(CommCommDTR(link, 1), 0);  // a pseudo-terminal has no modem lines

    Bytes legacy;
    link::encodeLegacy(legacy, 161, 200);
    // A legacy frame is five bytes on the wire, yet it is received as the usual four-byte record.
    ASSERT_EQ(::write(pty.master, legacy.data(), legacy.size()), 5);
    EXPECT_EQ(receive(link), (Bytes{161, 200, 0, 0}));

    std::uint8_t out[100];
    CommBuildMessage(link, out, sizeof out, 130, 7, 0, 0);
    CommSendMessage(link, out, 0);
    // The leading 1 is the reader's legacy mark: after CommSetLegacy() the link sends in that form
    // too.
    EXPECT_EQ(pty.next(), (Bytes{1, 130, 7}));
    EXPECT_FALSE(pty.next(link::FrameKind::Heartbeat).empty());  // serial lines carry heartbeats too

    // The other side hanging up is the link going down.
    ::close(pty.master);
    // Keeps the destructor from closing the same number again, which by then might belong to
    // another descriptor.
    pty.master = -1;
    // The link learns of the hang-up by servicing the terminal, so a check comes before the
    // question.
    CommMessageCheck(link, 200);
    EXPECT_FALSE(CommLinkUp(link));
    CommObjectFree(link);
    unsetenv("KELVANE_COM7");
}

TEST(CommLink, SerialRefusesWhatIsNotATerminalOrNotAPort)
{
    CommLink* link = CommObject();
    // This path can be opened, so the refusal has to come from its not being a terminal.
    EXPECT_NE(CommConnect(link, "serial", "/dev/null", 115200, kCommFramed), 0);
    EXPECT_NE(CommConnect(link, "serial", "COM99", 115200, kCommFramed), 0);
    // The number must end the name, or this would pass for COM3.
    EXPECT_NE(CommConnect(link, "serial", "COM3x", 115200, kCommFramed), 0);
    Pty pty;
    // The terminal is a real one, which leaves the baud rate as the reason to refuse.
    EXPECT_NE(CommConnect(link, "serial", pty.path, 12345, kCommFramed), 0);  // no such baud rate
    CommObjectFree(link);
}
