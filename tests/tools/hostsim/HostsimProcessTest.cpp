// The simulator as a separate program against the game's feeder in this
// process: a whole short session over TCP, and over a pseudo-terminal pair
// in the legacy generation.

#include "game/feedback/FeedbackDisplay.h"
#include "game/feedback/HovexNumberFeeder.h"
#include "game/core/Log.h"
#include "game/core/Messages.h"
#include "game/core/Round.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <gtest/gtest.h>
#include <lo/lo.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fstream>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <memory>
#include <type_traits>
#include <vector>

using namespace kelvane;
using Clock = std::chrono::steady_clock;

namespace {

// A child process with its stdout and stderr read back by the test.
class Child {
public:
    explicit Child(const std::vector<std::string>& argv)
    {
        int out[2], err[2];
        EXPECT_EQ(pipe(out), 0);
        EXPECT_EQ(pipe(err), 0);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            dup2(err[1], 2);
            ::close(out[0]);
            ::close(err[0]);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
        fcntl(out_, F_SETFL, O_NONBLOCK);
        fcntl(err_, F_SETFL, O_NONBLOCK);
    }
    ~Child()
    {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
        ::close(err_);
    }
    void collect()
    {
        char b[4096];
        ssize_t n;
        while ((n = ::read(out_, b, sizeof b)) > 0) stdout_.append(b, static_cast<std::size_t>(n));
        while ((n = ::read(err_, b, sizeof b)) > 0) stderr_.append(b, static_cast<std::size_t>(n));
    }
    // Waits for the child to end; its exit code, or -1 after `seconds`.
    int wait(double seconds)
    {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            collect();
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                collect();
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    // Waits until stderr holds `text`; what follows it up to the line end.
    std::string waitFor(const std::string& text, double seconds)
    {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            collect();
            if (auto at = stderr_.find(text); at != std::string::npos) {
                const auto end = stderr_.find('\n', at);
                if (end != std::string::npos) return stderr_.substr(at + text.size(), end - at - text.size());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "";
    }
    const std::string& out() const { return stdout_; }
    pid_t pid() const { return pid_; }
    const std::string& err() const { return stderr_; }

private:
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    bool exited_ = false;
    std::string stdout_, stderr_;
};

struct CountingDisplay : FeedbackDisplay {
    unsigned nitro = 0, points = 0;
    float target = -1.f, left = -1.f, leftThreshold = -1.f;
    void setBarThreshold(FeedbackBar b, float t) override
    {
        if (b == FeedbackBar::Left) leftThreshold = t;
    }
    void setBarValue(FeedbackBar b, float v) override
    {
        if (b == FeedbackBar::Target) target = v;
        if (b == FeedbackBar::Left) left = v;
    }
    void addNitroTicks(unsigned n) override { nitro += n; }
    void setPointCounter(unsigned p) override { points = p; }
    void setNitroTimeLimit(float) override {}
};

// The game's round as the host's commands move it.
struct GameSide {
    Round round;
    RoundCommandQueue commands;
    bool quit = false;
    // The commands so far, as the round's step takes them.
    void step() { quit |= applyCommands(round, commands.take()).quit; }
};

// Plays the game's side: ticks at 40 frames a second, moves the round
// states the way the main loop would, until the host says quit.
int playUntilQuit(GameSide& game, NumberFeeder& feeder, double seconds)
{
    int roundsEnded = 0;
    game.round.state = RoundState::Logo;  // the first course has loaded
    feeder.start();
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (!game.quit && Clock::now() < until) {
        feeder.tick(0.025f, game.round.racing());
        game.step();
        if (game.round.state == RoundState::RoundStart) game.round.state = RoundState::Racing;
        if (game.round.state == RoundState::Results) {
            ++roundsEnded;
            game.round.state = RoundState::WaitForStart;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return roundsEnded;
}

class HostsimProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetLogForTests((::testing::TempDir() + "hostsim_process_log_" + std::to_string(getpid()) + ".txt").c_str());
    }
    void attach(NumberFeeder& feeder) { feeder.setOutputs({&display, &game.commands, nullptr}); }
    SettingsFile cfg;  // the game's settings, as without a game.cfg
    CountingDisplay display;
    MessageBoard board;
    GameSide game;
};

// The link opens on its own thread.
bool connectedSoon(NumberFeeder& feeder)
{
    for (int i = 0; i < 200 && !feeder.isConnected(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return feeder.isConnected();
}

} // namespace

TEST_F(HostsimProcess, DefaultSessionOverTcpEndsWithGoodbyeAndExitZero)
{
    Child sim({KELVANE_HOSTSIM, "--listen", "127.0.0.1:0", "--rounds", "2", "--round-seconds", "2.5",
               "--pause-seconds", "0.5", "--target", "high"});
    const std::string address = sim.waitFor("hostsim: listening ", 5);
    ASSERT_FALSE(address.empty()) << sim.err();
    const std::string port = "PORT=" + address.substr(address.rfind(':') + 1);
    const char* words[] = {"ENET=127.0.0.1", port.c_str(), "WIN"};
    auto feeder = createNumberFeeder(words, 3, cfg, board);
    attach(*feeder);
    ASSERT_TRUE(connectedSoon(*feeder));
    const int rounds = playUntilQuit(game, *feeder, 20);
    EXPECT_TRUE(game.quit);
    EXPECT_EQ(rounds, 2);
    EXPECT_GT(display.nitro, 0u);
    EXPECT_GT(display.target, 0.f);
    feeder.reset();  // goodbye
    EXPECT_EQ(sim.wait(10), 0) << sim.err();
    EXPECT_NE(sim.out().find("recv 130 1\n"), std::string::npos);
    EXPECT_NE(sim.out().find("recv 130 7\n"), std::string::npos);
}

TEST_F(HostsimProcess, LegacySessionOverAPseudoTerminalPair)
{
    const std::string dir = ::testing::TempDir() + "hostsim_pty_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    const std::string hostEnd = dir + "/host", gameEnd = dir + "/game";
    Child socat({"socat", "pty,raw,echo=0,link=" + hostEnd, "pty,raw,echo=0,link=" + gameEnd});
    for (int i = 0; i < 200 && (access(hostEnd.c_str(), F_OK) || access(gameEnd.c_str(), F_OK)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(access(gameEnd.c_str(), F_OK), 0) << "socat made no pseudo-terminals";

    setenv("KELVANE_COM5", gameEnd.c_str(), 1);
    cfg.set("legacy_compat", "on");
    const char* words[] = {"COMM5"};
    auto feeder = createNumberFeeder(words, 1, cfg, board);
    attach(*feeder);
    ASSERT_TRUE(connectedSoon(*feeder));
    Child sim({KELVANE_HOSTSIM, "--serial", hostEnd, "--legacy", "--legacy-start-delay", "0.5", "--rounds", "1",
               "--round-seconds", "2.5", "--pause-seconds", "0.5", "--target", "high"});
    const int rounds = playUntilQuit(game, *feeder, 20);
    EXPECT_TRUE(game.quit);
    EXPECT_EQ(rounds, 1);
    EXPECT_GT(display.nitro, 0u);
    feeder.reset();
    EXPECT_EQ(sim.wait(10), 0) << sim.err();
    EXPECT_EQ(sim.out(), "recv 130 7\n");  // a legacy game never says ready
    unsetenv("KELVANE_COM5");
}

TEST_F(HostsimProcess, RecordWritesAPlaybackFileAndBadScriptsAreRefused)
{
    const std::string file = ::testing::TempDir() + "recorded_" + std::to_string(getpid()) + ".bin";
    Child rec({KELVANE_HOSTSIM, "--record", file, "--rounds", "1", "--round-seconds", "60", "--pause-seconds", "4"});
    EXPECT_EQ(rec.wait(10), 0) << rec.err();
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_NEAR(static_cast<double>(st.st_size) / 2 / 40, 1 + 60 + 4, 0.5);

    const std::string script = ::testing::TempDir() + "bad_" + std::to_string(getpid()) + ".script";
    std::FILE* f = std::fopen(script.c_str(), "w");
    std::fputs("start\nwobble\n", f);
    std::fclose(f);
    Child bad({KELVANE_HOSTSIM, "--record", file, "--script", script});
    EXPECT_EQ(bad.wait(10), 2);
    EXPECT_NE(bad.err().find("line 2: unknown instruction 'wobble'"), std::string::npos);
    Child usage({KELVANE_HOSTSIM, "--listen", "127.0.0.1:1", "--serial", "/dev/null"});
    EXPECT_EQ(usage.wait(10), 2);
}

namespace {

// Resident memory of a process in KiB, from /proc.
long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// The byte the game makes of a host float, as a bar value.
float barValue(float hostFloat) { return static_cast<float>(static_cast<int>(hostFloat * 6.3)) / 255.f; }

// Ticks the feeder until the target bar shows `value`; false after `seconds`.
bool targetBecomes(NumberFeeder& feeder, const CountingDisplay& display, float value, double seconds)
{
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
        feeder.tick(0.025f);
        if (display.target == value) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

// OSC in, host messages out: a flood of values on loopback, with garbage
// and unknown addresses among them, leaves the newest value on the game's
// bar, costs the bridge no memory to speak of, and /kelvane/quit ends the
// run with the game's goodbye.
TEST_F(HostsimProcess, OscBridgeTakesAFloodAndKeepsTheLastValue)
{
    Child sim({KELVANE_HOSTSIM, "--osc", "127.0.0.1:0", "--listen", "127.0.0.1:0"});
    const std::string address = sim.waitFor("hostsim: listening ", 5);
    const std::string oscPort = sim.waitFor("hostsim: osc: listening 127.0.0.1:0, port ", 5);
    ASSERT_FALSE(address.empty() || oscPort.empty()) << sim.err();
    const std::string port = "PORT=" + address.substr(address.rfind(':') + 1);
    const char* words[] = {"ENET=127.0.0.1", port.c_str()};
    auto feeder = createNumberFeeder(words, 2, cfg, board);
    attach(*feeder);
    ASSERT_TRUE(connectedSoon(*feeder));
    sim.waitFor("hostsim: game connected", 5);
    ASSERT_NE(sim.err().find("hostsim: game connected"), std::string::npos) << sim.err();

    lo_address osc = lo_address_new("127.0.0.1", oscPort.c_str());
    lo_send(osc, "/kelvane/threshold/2", "f", 20.f);
    lo_send(osc, "/kelvane/value/2", "f", 10.f);
    ASSERT_TRUE(targetBecomes(*feeder, display, barValue(10.f), 5)) << sim.err();
    const long before = residentKiB(sim.pid());

    const int raw = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(std::stoi(oscPort)));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    constexpr int kFlood = 100000;
    const auto t0 = Clock::now();
    for (int n = 0; n < kFlood; ++n) {
        if (n % 10000 == 1) sendto(raw, "garbage!", 8, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        if (n % 10000 == 2) lo_send(osc, "/kelvane/nowhere", "i", n);
        if (n % 10000 == 3) lo_send(osc, "/kelvane/value/2", "s", "high");
        lo_send(osc, "/kelvane/value/2", "f", static_cast<float>(n % 30));
        if (n % 1000 == 0) feeder->tick(0.025f);
    }
    // UDP may lose datagrams in the kernel while the bridge is behind (a
    // slow build loses many); once it has caught up, the newest value wins.
    const double floodSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    for (float shown = -2.f; shown != display.target && Clock::now() - t0 < std::chrono::seconds(10);) {
        shown = display.target;
        for (int k = 0; k < 30; ++k) {
            feeder->tick(0.025f);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    lo_send(osc, "/kelvane/value/2", "f", 35.5f);
    EXPECT_TRUE(targetBecomes(*feeder, display, barValue(35.5f), 5)) << display.target;
    const long after = residentKiB(sim.pid());
    EXPECT_GT(before, 0);
#ifndef __SANITIZE_ADDRESS__
    // (AddressSanitizer keeps freed memory in quarantine: no measure there.)
    EXPECT_LT(after - before, 2048) << "KiB before " << before << ", after " << after;
#endif
    ::close(raw);

    lo_send(osc, "/kelvane/quit", "");
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (!game.quit && Clock::now() < until) {
        feeder->tick(0.025f);
        game.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(game.quit);
    feeder.reset();  // goodbye
    lo_address_free(osc);
    EXPECT_EQ(sim.wait(10), 0) << sim.err();
    EXPECT_NE(sim.err().find("hostsim: osc: last values 2=35.500000\n"), std::string::npos) << sim.err();
    // Loopback UDP drops what the bridge's socket cannot hold (under a
    // sanitizer on a busy machine, more than half of a flood); what arrived
    // was counted and the refused kinds reported a few times, not once each.
    std::size_t messages = 0, unknown = 0, malformed = 0;
    const auto at = sim.err().rfind(" messages, ");
    ASSERT_NE(at, std::string::npos) << sim.err();
    std::sscanf(sim.err().c_str() + sim.err().rfind('\n', at) + 1, "hostsim: osc: %zu messages, %zu unknown, %zu malformed",
                &messages, &unknown, &malformed);
    EXPECT_GT(messages, static_cast<std::size_t>(kFlood) / 20);
    EXPECT_LE(messages, static_cast<std::size_t>(kFlood) + 34);
    EXPECT_LE(unknown, 10u);
    EXPECT_LE(malformed, 20u);
    EXPECT_LT(std::count(sim.err().begin(), sim.err().end(), '\n'), 40) << "a refused message per log line";
    std::printf("flood of %d sent in %.2f s; bridge memory %ld -> %ld KiB; %zu messages arrived\n", kFlood,
                floodSeconds, before, after, messages);
}

// A game that connects after another has gone (restarted, or started anew)
// hears the thresholds and the colour the sender set before it came: else
// its bars stand against their default thresholds, and a value of 12
// against a threshold of 16 shows a full side bar.
TEST_F(HostsimProcess, OscBridgeTellsALaterGameTheThresholdsAndColourSetBefore)
{
    Child sim({KELVANE_HOSTSIM, "--osc", "127.0.0.1:0", "--listen", "127.0.0.1:0"});
    const std::string address = sim.waitFor("hostsim: listening ", 5);
    const std::string oscPort = sim.waitFor("hostsim: osc: listening 127.0.0.1:0, port ", 5);
    ASSERT_FALSE(address.empty() || oscPort.empty()) << sim.err();
    const std::string port = "PORT=" + address.substr(address.rfind(':') + 1);
    const char* words[] = {"ENET=127.0.0.1", port.c_str()};
    std::unique_ptr<std::remove_pointer_t<lo_address>, void (*)(lo_address)> osc(
        lo_address_new("127.0.0.1", oscPort.c_str()), lo_address_free);
    // Ticks like the main loop; `say` again now and then, as loopback UDP
    // may lose a datagram while other tests flood it.
    auto tickUntil = [&](NumberFeeder& feeder, auto done, auto say) {
        for (int i = 0; i < 1000 && !done(); ++i) {
            if (i % 50 == 0) say();
            feeder.tick(0.025f);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    };
    const float threshold = barValue(16.f), value = barValue(12.f);

    auto first = createNumberFeeder(words, 2, cfg, board);
    attach(*first);
    ASSERT_TRUE(connectedSoon(*first));
    sim.waitFor("hostsim: game connected", 10);
    ASSERT_NE(sim.err().find("hostsim: game connected"), std::string::npos) << sim.err();
    ASSERT_TRUE(tickUntil(*first, [&] { return display.leftThreshold == threshold && first->colourMode() == 1; },
                          [&] {
                              lo_send(osc.get(), "/kelvane/thresholds", "ffff", 16.f, 20.f, 20.f, 16.f);
                              lo_send(osc.get(), "/kelvane/colour", "s", "blue");
                          }))
        << (sim.collect(), sim.err());
    first.reset();
    sim.waitFor("hostsim: game disconnected, waiting", 10);

    display.leftThreshold = -1.f;
    auto second = createNumberFeeder(words, 2, cfg, board);
    attach(*second);
    ASSERT_TRUE(connectedSoon(*second));
    ASSERT_TRUE(tickUntil(*second, [&] { return display.left == value; },
                          [&] { lo_send(osc.get(), "/kelvane/value/0", "f", 12.f); }))
        << sim.err();
    EXPECT_TRUE(tickUntil(*second, [&] { return display.leftThreshold == threshold; }, [] {}))
        << display.leftThreshold;
    EXPECT_EQ(second->colourMode(), 1);

    tickUntil(*second, [&] {
        game.step();
        return game.quit;
    }, [&] { lo_send(osc.get(), "/kelvane/quit", ""); });
    second.reset();
    EXPECT_EQ(sim.wait(10), 0) << sim.err();
}
