// Load on the operator page's server, run as the game runs it: this process
// holds the server and a frame loop that hands over snapshots and pictures
// as the game does; a child process (this program again, with --port) polls
// /status.json with many clients (the page polls twice a second; these far
// harder), then opens and closes connections at once. Prints the clients'
// errors and latencies, the frame loop's rate and hand-over times, and this
// process's RSS and threads before, during and after. Bounded: --clients
// (200) x --rate (10/s) for --seconds (60), then --connects (1000).

#include "game/operator/OperatorServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace kelvane;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// Run without a port, main starts the server and a frame loop thread, spawns itself as the client
// child, and samples its own figures until that child exits. Given a port, the same main goes
// straight to runClients, whose pollers share atomic counters and go through getStatus and
// openConnection. The child prints its own results and passes only its exit code back. The parent
// joins the frame loop before it stops the server and reads the hand-over times, then combines the
// exit code with its thread counts into the final verdict.
struct ProcessFigures {
    long rssKb = 0;
    int threads = 0;
};

// Reads the kernel's text about this process. A figure whose line is not found stays 0.
ProcessFigures figures()
{
    ProcessFigures f;
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        // The offset 6 skips the label itself; atol then passes over the blanks and stops at the
        // unit, so "VmRSS:   5120 kB" gives 5120.
        if (line.rfind("VmRSS:", 0) == 0) f.rssKb = std::atol(line.c_str() + 6);
        if (line.rfind("Threads:", 0) == 0) f.threads = std::atoi(line.c_str() + 8);
    }
    return f;
}

// Returns a connected blocking socket that the caller must close, or -1 with nothing left open.
int openConnection(unsigned port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One GET on a kept-alive connection; the status, or -1 on a failure.
int getStatus(int& fd, unsigned port, bool& serverClosed)
{
    // The socket stays in the caller's fd for the next request. After a -1 it may still be open,
    // so the caller has to close it and set it to -1 before trying again.
    serverClosed = false;
    if (fd < 0) fd = openConnection(port);
    if (fd < 0) return -1;
    static const char req[] = "GET /status.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // MSG_NOSIGNAL turns a write to a connection the peer has closed into an error return;
    // otherwise SIGPIPE would end the whole client process.
    if (::send(fd, req, sizeof req - 1, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof req - 1)) return -1;
    std::string in;
    // The largest value stands for "length not known yet", which keeps the loop reading until the
    // blank line after the headers has arrived.
    std::size_t need = std::string::npos;
    const auto until = Clock::now() + 2s;
    while (in.size() < need) {
        pollfd p{fd, POLLIN, 0};
        // The wait is worked out anew from one deadline, so an answer trickling in by small pieces
        // still gets 2 s in total, not 2 s per piece.
        const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
        if (left <= 0 || ::poll(&p, 1, left) <= 0) return -1;
        char buf[16384];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return -1;
        in.append(buf, static_cast<std::size_t>(n));
        const std::size_t head = in.find("\r\n\r\n");
        if (head != std::string::npos && need == std::string::npos) {
            const char* cl = std::strstr(in.c_str(), "Content-Length: ");
            // The whole answer is headers, 4 bytes of blank line and body: with head at 120 and a
            // Content-Length of 50, need is 174. Without that header the body counts as empty.
            need = head + 4 + (cl ? std::strtoul(cl + 16, nullptr, 10) : 0);
        }
    }
    serverClosed = in.find("Connection: close") != std::string::npos;
    return in.compare(0, 9, "HTTP/1.1 ") == 0 ? std::atoi(in.c_str() + 9) : -1;
}

// Takes a copy, so sorting leaves the caller's order alone. For 10 values, 0.5 picks index 5, and
// 1.0 would give index 10, which the min brings back to 9, the largest.
double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))];
}


struct Load {
    int clients = 200, rate = 10, seconds = 60, connects = 1000;
};

// The child: the clients. Exit code 0 when none saw an error.
int runClients(unsigned port, const Load& load)
{
    // The counters are atomic because the pollers update them while running. Latencies go into a
    // vector per thread and are merged under the mutex once at its end, so no poller waits for
    // another between requests.
    std::atomic<bool> pollRun{true};
    std::atomic<long> ok{0}, failed{0}, notOk{0}, reconnects{0};
    std::mutex latencyMutex;
    std::vector<double> latencies;
    std::vector<std::thread> pollers;
    const auto loadStart = Clock::now();
    for (int c = 0; c < load.clients; ++c)
        pollers.emplace_back([&, c] {
            int fd = -1;
            std::vector<double> mine;
            // Spreads the first requests over one period: with 200 clients at 10/s, client 100
            // starts 50 ms in, half of the 100 ms period.
            auto next = Clock::now() + std::chrono::milliseconds(c * 1000 / load.rate / load.clients);
            while (pollRun) {
                std::this_thread::sleep_until(next);
                // Counted from the planned time, not from the end of the request, so a slow answer
                // does not lower the rate: the sleeps already overdue return at once until the
                // poller has caught up.
                next += std::chrono::milliseconds(1000 / load.rate);
                const auto t0 = Clock::now();
                bool closed = false;
                // Must be read before getStatus, which fills fd when it opens a connection. Only a
                // failure on a reused connection earns the retry.
                const bool reused = fd >= 0;
                int status = getStatus(fd, port, closed);
                if (status < 0 && reused) {
                    // The server ended the idle connection as this request went out: a browser
                    // retries such a request once on a new connection, and so do we.
                    ::close(fd);
                    fd = -1;
                    ++reconnects;
                    status = getStatus(fd, port, closed);
                }
                // The time includes the retry and any connecting, as a user of the page would wait
                // for both.
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                if (status == 200) ++ok;
                else if (status < 0) ++failed;
                else ++notOk;
                if (status < 0 || closed) {
                    if (fd >= 0) ::close(fd);
                    fd = -1;
                    ++reconnects;
                }
            }
            if (fd >= 0) ::close(fd);
            std::lock_guard<std::mutex> lock(latencyMutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    std::this_thread::sleep_for(std::chrono::seconds(load.seconds));
    pollRun = false;
    // After the joins no poller is left, so latencies can be read below without the mutex.
    for (auto& t : pollers) t.join();
    const double loadSeconds = std::chrono::duration<double>(Clock::now() - loadStart).count();

    // Quick connects: open and close at once (every third with half a request), as a port scan or a flaky client.
    const auto burstStart = Clock::now();
    long refused = 0;
    for (int i = 0; i < load.connects; ++i) {
        const int fd = openConnection(port);
        if (fd < 0) {
            ++refused;
            continue;
        }
        // Eight bytes without the end of a request, so the server sees the connection close in the
        // middle of one.
        if (i % 3 == 1) ::send(fd, "GET /sta", 8, MSG_NOSIGNAL);
        ::close(fd);
    }
    const double burstMs = std::chrono::duration<double, std::milli>(Clock::now() - burstStart).count();
    // Starting from -1 forces a new connection, which shows whether the server still accepts and
    // answers after the burst.
    int afterFd = -1;
    bool closed = false;
    const int afterBurst = getStatus(afterFd, port, closed);
    if (afterFd >= 0) ::close(afterFd);

    std::printf("clients %d x %d/s for %.1f s: %ld ok, %ld non-200, %ld failed (no answer in 2 s); %ld reconnections\n",
                load.clients, load.rate, loadSeconds, ok.load(), notOk.load(), failed.load(), reconnects.load());
    std::printf("latency: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", percentile(latencies, 0.5),
                percentile(latencies, 0.99), percentile(latencies, 1.0));
    std::printf("%d quick connects in %.0f ms: %ld refused; a request right after: %d\n", load.connects, burstMs,
                refused, afterBurst);
    std::fflush(stdout);
    return failed == 0 && notOk == 0 && refused == 0 && afterBurst == 200 ? 0 : 1;
}

// CPU time of the calling thread only, in microseconds. Set beside the wall time, it tells work
// done in the hand-over from time spent waiting or descheduled.
double threadCpuUs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

} // namespace

int main(int argc, char** argv)
{
    Load load;
    unsigned clientPort = 0;
    // Arguments are taken in pairs; an unknown name is skipped with its value, and a last name
    // without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const int v = std::atoi(argv[i + 1]);
        if (a == "--clients") load.clients = v;
        else if (a == "--rate") load.rate = v;
        else if (a == "--seconds") load.seconds = v;
        else if (a == "--connects") load.connects = v;
        else if (a == "--port") clientPort = static_cast<unsigned>(v);
    }
    load.clients = std::clamp(load.clients, 1, 1000);
    // The lower bound keeps the divisions by the rate in runClients valid; the upper one leaves a
    // period of 10 ms.
    load.rate = std::clamp(load.rate, 1, 100);
    load.seconds = std::clamp(load.seconds, 1, 600);
    load.connects = std::clamp(load.connects, 0, 100000);
    if (clientPort) return runClients(clientPort, load);

    const ProcessFigures before = figures();
    OperatorServer server(OperatorConfig{}, [] {});
    std::string why;
    if (!server.start(why)) {
        std::fprintf(stderr, "cannot start: %s\n", why.c_str());
        return 1;
    }
    const unsigned port = server.port();

    // The frame's side: 60 frames a second, a snapshot every 200 ms, a picture every 500 ms.
    std::atomic<bool> framesRun{true};
    std::atomic<long> frames{0};
    std::vector<double> handOverUs, handOverCpuUs; // read after the frame loop has ended
    std::thread frameLoop([&] {
        auto next = Clock::now();
        RgbFrame picture;
        picture.width = 1024;
        picture.height = 768;
        picture.pixels.assign(1024 * 768 * 3, 90);
        for (long n = 0; framesRun; ++n) {
            // The game moves its read-back buffer in; this copy stands for that buffer.
            RgbFrame readBack;
            // Filled before the clock starts, so copying 1024 x 768 x 3 = 2359296 bytes is not
            // charged to the hand-over.
            if (n % 30 == 0) readBack = picture;
            const auto t0 = Clock::now();
            const double cpu0 = threadCpuUs();
            if (n % 12 == 0) {
                OperatorSnapshot s;
                s.course = "meadow_lake";
                for (int c = 0; c < kOperatorChannels; ++c) s.channels[c].value = 0.5f, s.channels[c].threshold = 0.4f;
                server.publish(std::move(s));
            }
            if (n % 30 == 0) server.publishFrame(std::move(readBack));
            // Frames that hand nothing over are left out. On frame 60, a multiple of both 12 and
            // 30, snapshot and picture make one sample together.
            if (n % 12 == 0 || n % 30 == 0) {
                handOverUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
                handOverCpuUs.push_back(threadCpuUs() - cpu0);
            }
            ++frames;
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    });
    std::this_thread::sleep_for(1s);
    const ProcessFigures idle = figures();

    const std::string portText = std::to_string(port);
    const std::string clients = std::to_string(load.clients), rate = std::to_string(load.rate),
                      seconds = std::to_string(load.seconds), connects = std::to_string(load.connects);
    const char* childArgs[] = {argv[0], "--port", portText.c_str(), "--clients", clients.c_str(), "--rate",
                               rate.c_str(), "--seconds", seconds.c_str(), "--connects", connects.c_str(), nullptr};
    pid_t child = 0;
    // posix_spawn takes argv[0] as a path and does not search PATH, so the program has to be
    // started by a path.
    if (posix_spawn(&child, argv[0], nullptr, nullptr, const_cast<char* const*>(childArgs), environ) != 0) {
        std::fprintf(stderr, "cannot start the clients\n");
        return 1;
    }
    const long framesAtLoad = frames;
    const auto loadStart = Clock::now();
    ProcessFigures peak = idle;
    int childStatus = 0;
    // WNOHANG gives 0 while the child runs, then its pid, with the exit state in childStatus. The
    // figures are sampled every 200 ms, so a shorter peak can be missed.
    while (waitpid(child, &childStatus, WNOHANG) == 0) {
        std::this_thread::sleep_for(200ms);
        const ProcessFigures f = figures();
        peak.rssKb = std::max(peak.rssKb, f.rssKb);
        peak.threads = std::max(peak.threads, f.threads);
    }
    const double fpsUnderLoad = (frames - framesAtLoad) / std::chrono::duration<double>(Clock::now() - loadStart).count();
    std::this_thread::sleep_for(3s);
    const ProcessFigures after = figures();
    // The loop has to end first: it publishes to the server until joined, and its vectors are read
    // below without a lock.
    framesRun = false;
    frameLoop.join();
    server.stop();
    const ProcessFigures stopped = figures();

    std::printf("frame loop: %.1f frames/s under load (60 asked); hand-over to the server: wall p50 %.1f us, p99 %.1f "
                "us, max %.1f us; its own CPU p99 %.1f us, max %.1f us (%zu calls)\n",
                fpsUnderLoad, percentile(handOverUs, 0.5), percentile(handOverUs, 0.99), percentile(handOverUs, 1.0),
                percentile(handOverCpuUs, 0.99), percentile(handOverCpuUs, 1.0), handOverUs.size());
    std::printf("this process, RSS (kB) / threads: before the server %ld / %d, idle %ld / %d, peak under load %ld / %d, "
                "3 s after %ld / %d, stopped %ld / %d\n",
                before.rssKb, before.threads, idle.rssKb, idle.threads, peak.rssKb, peak.threads, after.rssKb,
                after.threads, stopped.rssKb, stopped.threads);
    // The frame loop still ran for both thread counts, so a difference comes from elsewhere.
    // Memory and frame rate are printed but do not affect the verdict.
    const bool good = WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0 && after.threads == idle.threads;
    std::printf("%s\n", good ? "no errors" : "ERRORS");
    return good ? 0 : 1;
}
