// The simulator as a separate program against the game's feeder in this
// process: a whole short session over TCP, and over a pseudo-terminal pair
// in the legacy generation.

#include "feedback/FeedbackDisplay.h"
#include "feedback/HovexNumberFeeder.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/Round.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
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
    const std::string& err() const { return stderr_; }

private:
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    bool exited_ = false;
    std::string stdout_, stderr_;
};

struct CountingDisplay : FeedbackDisplay {
    unsigned nitro = 0, points = 0;
    float target = -1.f;
    void setBarThreshold(FeedbackBar, float) override {}
    void setBarValue(FeedbackBar b, float v) override
    {
        if (b == FeedbackBar::Target) target = v;
    }
    void addNitroTicks(unsigned n) override { nitro += n; }
    void setPointCounter(unsigned p) override { points = p; }
    void setNitroTimeLimit(float) override {}
};

// Plays the game's side: ticks at 40 frames a second, moves the round
// states the way the main loop would, until the host says quit.
int playUntilQuit(NumberFeeder& feeder, double seconds)
{
    int roundsEnded = 0;
    round().state = RoundState::Logo;  // the first course has loaded
    feeder.start();
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (!quitRequested() && Clock::now() < until) {
        feeder.tick(0.025f);
        if (round().state == RoundState::RoundStart) round().state = RoundState::Racing;
        if (round().state == RoundState::Results) {
            ++roundsEnded;
            round().state = RoundState::WaitForStart;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return roundsEnded;
}

class HostsimProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        SettingsFile::instance(keys::kGameCfg).clear();
        round().resetForTests();
        clearMessage();
        resetLogForTests((::testing::TempDir() + "hostsim_process_log.txt").c_str());
        setFeedbackDisplay(&display);
    }
    void TearDown() override { setFeedbackDisplay(nullptr); }
    CountingDisplay display;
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
    auto feeder = createNumberFeeder(words, 3);
    ASSERT_TRUE(connectedSoon(*feeder));
    const int rounds = playUntilQuit(*feeder, 20);
    EXPECT_TRUE(quitRequested());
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
    SettingsFile::instance(keys::kGameCfg).set("legacy_compat", "on");
    const char* words[] = {"COMM5"};
    auto feeder = createNumberFeeder(words, 1);
    ASSERT_TRUE(connectedSoon(*feeder));
    Child sim({KELVANE_HOSTSIM, "--serial", hostEnd, "--legacy", "--legacy-start-delay", "0.5", "--rounds", "1",
               "--round-seconds", "2.5", "--pause-seconds", "0.5", "--target", "high"});
    const int rounds = playUntilQuit(*feeder, 20);
    EXPECT_TRUE(quitRequested());
    EXPECT_EQ(rounds, 1);
    EXPECT_GT(display.nitro, 0u);
    feeder.reset();
    EXPECT_EQ(sim.wait(10), 0) << sim.err();
    EXPECT_EQ(sim.out(), "recv 130 7\n");  // a legacy game never says ready
    unsetenv("KELVANE_COM5");
}

TEST_F(HostsimProcess, RecordWritesAPlaybackFileAndBadScriptsAreRefused)
{
    const std::string file = ::testing::TempDir() + "recorded.bin";
    Child rec({KELVANE_HOSTSIM, "--record", file, "--rounds", "1", "--round-seconds", "60", "--pause-seconds", "4"});
    EXPECT_EQ(rec.wait(10), 0) << rec.err();
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_NEAR(static_cast<double>(st.st_size) / 2 / 40, 1 + 60 + 4, 0.5);

    const std::string script = ::testing::TempDir() + "bad.script";
    std::FILE* f = std::fopen(script.c_str(), "w");
    std::fputs("start\nwobble\n", f);
    std::fclose(f);
    Child bad({KELVANE_HOSTSIM, "--record", file, "--script", script});
    EXPECT_EQ(bad.wait(10), 2);
    EXPECT_NE(bad.err().find("line 2: unknown instruction 'wobble'"), std::string::npos);
    Child usage({KELVANE_HOSTSIM, "--listen", "127.0.0.1:1", "--serial", "/dev/null"});
    EXPECT_EQ(usage.wait(10), 2);
}
