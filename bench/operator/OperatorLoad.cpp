// Load on the operator page's server, in the game's process as it would be:
// clients polling /status.json (the page polls twice a second; this polls far
// harder), then a burst of connections that open and close at once, while a
// frame loop hands over snapshots and pictures as the game does. Prints the
// clients' errors and latencies, the longest hand-over on the frame's side,
// the frame loop's rate, and the process's RSS and threads before, during and
// after. Bounded: --clients (200) x --rate (10/s) for --seconds (60), then
// --connects (1000).

#include "operator/OperatorServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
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

struct ProcessFigures {
    long rssKb = 0;
    int threads = 0;
};

ProcessFigures figures()
{
    ProcessFigures f;
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) f.rssKb = std::atol(line.c_str() + 6);
        if (line.rfind("Threads:", 0) == 0) f.threads = std::atoi(line.c_str() + 8);
    }
    return f;
}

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
    serverClosed = false;
    if (fd < 0) fd = openConnection(port);
    if (fd < 0) return -1;
    static const char req[] = "GET /status.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    if (::send(fd, req, sizeof req - 1, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof req - 1)) return -1;
    std::string in;
    std::size_t need = std::string::npos;
    const auto until = Clock::now() + 2s;
    while (in.size() < need) {
        pollfd p{fd, POLLIN, 0};
        const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
        if (left <= 0 || ::poll(&p, 1, left) <= 0) return -1;
        char buf[16384];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return -1;
        in.append(buf, static_cast<std::size_t>(n));
        const std::size_t head = in.find("\r\n\r\n");
        if (head != std::string::npos && need == std::string::npos) {
            const char* cl = std::strstr(in.c_str(), "Content-Length: ");
            need = head + 4 + (cl ? std::strtoul(cl + 16, nullptr, 10) : 0);
        }
    }
    serverClosed = in.find("Connection: close") != std::string::npos;
    return in.compare(0, 9, "HTTP/1.1 ") == 0 ? std::atoi(in.c_str() + 9) : -1;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))];
}

} // namespace

int main(int argc, char** argv)
{
    int clients = 200, rate = 10, seconds = 60, connects = 1000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const int v = std::atoi(argv[i + 1]);
        if (a == "--clients") clients = v;
        else if (a == "--rate") rate = v;
        else if (a == "--seconds") seconds = v;
        else if (a == "--connects") connects = v;
    }
    clients = std::clamp(clients, 1, 1000);
    rate = std::clamp(rate, 1, 100);
    seconds = std::clamp(seconds, 1, 600);
    connects = std::clamp(connects, 0, 100000);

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
    std::vector<double> handOverUs; // read after the frame loop has ended
    std::thread frameLoop([&] {
        auto next = Clock::now();
        RgbFrame picture;
        picture.width = 1024;
        picture.height = 768;
        picture.pixels.assign(1024 * 768 * 3, 90);
        for (long n = 0; framesRun; ++n) {
            // The game moves its read-back buffer in; this copy stands for that buffer.
            RgbFrame readBack;
            if (n % 30 == 0) readBack = picture;
            const auto t0 = Clock::now();
            if (n % 12 == 0) {
                OperatorSnapshot s;
                s.course = "meadow_lake";
                for (int c = 0; c < kOperatorChannels; ++c) s.channels[c].value = 0.5f, s.channels[c].threshold = 0.4f;
                server.publish(std::move(s));
            }
            if (n % 30 == 0) server.publishFrame(std::move(readBack));
            if (n % 12 == 0 || n % 30 == 0)
                handOverUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            ++frames;
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    });
    std::this_thread::sleep_for(1s);
    const ProcessFigures idle = figures();

    std::atomic<bool> pollRun{true};
    std::atomic<long> ok{0}, failed{0}, notOk{0}, reconnects{0};
    std::mutex latencyMutex;
    std::vector<double> latencies;
    std::vector<std::thread> pollers;
    const auto loadStart = Clock::now();
    for (int c = 0; c < clients; ++c)
        pollers.emplace_back([&, c] {
            int fd = -1;
            std::vector<double> mine;
            auto next = Clock::now() + std::chrono::milliseconds(c * 1000 / rate / clients);
            while (pollRun) {
                std::this_thread::sleep_until(next);
                next += std::chrono::milliseconds(1000 / rate);
                const auto t0 = Clock::now();
                bool closed = false;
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
    ProcessFigures peak = idle;
    const long framesAtLoad = frames;
    while (Clock::now() - loadStart < std::chrono::seconds(seconds)) {
        std::this_thread::sleep_for(1s);
        const ProcessFigures f = figures();
        peak.rssKb = std::max(peak.rssKb, f.rssKb);
        peak.threads = std::max(peak.threads, f.threads - clients); // the pollers are not the game's
    }
    pollRun = false;
    for (auto& t : pollers) t.join();
    const double loadSeconds = std::chrono::duration<double>(Clock::now() - loadStart).count();
    const double fpsUnderLoad = (frames - framesAtLoad) / loadSeconds;

    // Quick connects: open, close at once (some with half a request), as a port scanner or a flaky client.
    const auto burstStart = Clock::now();
    long refused = 0;
    for (int i = 0; i < connects; ++i) {
        const int fd = openConnection(port);
        if (fd < 0) {
            ++refused;
            continue;
        }
        if (i % 3 == 1) ::send(fd, "GET /sta", 8, MSG_NOSIGNAL);
        ::close(fd);
    }
    const double burstMs = std::chrono::duration<double, std::milli>(Clock::now() - burstStart).count();
    int afterFd = -1;
    bool closed = false;
    const int afterBurst = getStatus(afterFd, port, closed);
    if (afterFd >= 0) ::close(afterFd);

    std::this_thread::sleep_for(3s);
    const ProcessFigures after = figures();
    framesRun = false;
    frameLoop.join();
    server.stop();
    const ProcessFigures stopped = figures();

    std::printf("clients %d x %d/s for %.1f s: %ld ok, %ld non-200, %ld failed (no answer in 2 s or closed early); "
                "%ld reconnections\n",
                clients, rate, loadSeconds, ok.load(), notOk.load(), failed.load(), reconnects.load());
    std::printf("latency: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", percentile(latencies, 0.5),
                percentile(latencies, 0.99), percentile(latencies, 1.0));
    std::printf("frame loop: %.1f frames/s under load (60 asked); hand-over to the server p50 %.1f us, p99 %.1f us, "
                "max %.1f us (%zu calls)\n",
                fpsUnderLoad, percentile(handOverUs, 0.5), percentile(handOverUs, 0.99), percentile(handOverUs, 1.0),
                handOverUs.size());
    std::printf("%d quick connects in %.0f ms: %ld refused; a request right after: %d\n", connects, burstMs, refused,
                afterBurst);
    std::printf("RSS (kB) / threads: before the server %ld / %d, idle %ld / %d, peak under load %ld / %d (pollers not "
                "counted), 3 s after %ld / %d, stopped %ld / %d\n",
                before.rssKb, before.threads, idle.rssKb, idle.threads, peak.rssKb, peak.threads, after.rssKb,
                after.threads, stopped.rssKb, stopped.threads);
    const bool good = failed == 0 && notOk == 0 && afterBurst == 200 && after.threads == idle.threads;
    std::printf("%s\n", good ? "no errors" : "ERRORS");
    return good ? 0 : 1;
}
