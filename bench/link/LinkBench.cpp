// Decoding throughput of the host link, and the latency from a value
// message's arrival (the I/O thread's stamp when its last byte was read) to
// the bar value that the next frame hands to the HUD; also from the host's
// send, which adds the loopback and the thread's wake-up.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/link/CommLink.h"
#include "game/feedback/FeedbackDisplay.h"
#include "platform/link/FrameCodec.h"
#include "game/feedback/HostMessageDecoder.h"
#include "game/feedback/HovexNumberFeeder.h"
#include "game/core/Log.h"
#include "game/core/Round.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

using namespace kelvane;
using Clock = std::chrono::steady_clock;

namespace {

// Measures the host link at three depths: decoding frames straight from memory, decoding them
// after a trip through a loopback socket, and the delay until a sent value reaches a bar. The
// first two share one generated stream and count what comes out in a sink that does no other work.
// The third runs a sender thread against a paced frame loop, and a display object takes the times.
// The two threads share the table of send times, which a mutex guards, and an atomic flag that
// ends the loop.
struct CountingSink : HostMessageSink {
    std::uint64_t commands = 0;
    void channel(const ChannelSample&) override { ++commands; }
    void command(std::uint16_t) override { ++commands; }
    void windowOrder(bool) override {}
    void masterVolume(float) override {}
    void soundVolume(const char*, float) override {}
    void nitroLimit(float) override {}
};

// A host's typical stream: four channel values, now and then thresholds and a reward.
std::vector<std::uint8_t> typicalStream(int messages, int& count)
{
    std::vector<std::uint8_t> s;
    count = 0;
    for (int i = 0; i < messages; ++i) {
        float v[4] = {10.f + i % 7, 20.f + i % 5, 19.f + i % 11, 12.f + i % 3};
        // The test for 50 has to come first, since multiples of 50 are multiples of 10 too. Of
        // 10000 messages, 200 carry code 168, 800 carry code 145 with no payload, and 9000 carry
        // code 160.
        if (i % 50 == 0) {
            link::encodeMessage(s, 168, 4, reinterpret_cast<const std::uint8_t*>(v), sizeof v);
        } else if (i % 10 == 0) {
            link::encodeMessage(s, 145, 0, nullptr, 0);
        } else {
            link::encodeMessage(s, 160, 4, reinterpret_cast<const std::uint8_t*>(v), sizeof v);
        }
        ++count;
    }
    return s;
}

// Frame scanning and message decoding from memory.
void BM_DecodeFromMemory(benchmark::State& state)
{
    int count = 0;
    const std::vector<std::uint8_t> stream = typicalStream(10000, count);
    ChannelThresholds thresholds = initialChannelThresholds();
    CountingSink sink;
    std::uint8_t record[link::kMessageRecordBytes];
    for (auto _ : state) {
        std::size_t at = 0;
        while (at < stream.size()) {
            const link::ScanResult r = link::scanFrame(stream.data() + at, stream.size() - at);
            if (r.status != link::ScanStatus::Frame) break;
            // The decoder takes a record with the code in byte 0, the count in byte 1 and the
            // payload from byte 4, hence the 4 added to the length. Code 145 messages have no
            // payload, so the copy is skipped for them.
            record[0] = r.frame.code;
            record[1] = r.frame.count;
            if (r.frame.payloadBytes) std::memcpy(record + 4, r.frame.payload, r.frame.payloadBytes);
            decodeHostMessage(record, 4 + r.frame.payloadBytes, false, thresholds, sink);
            at += r.consumed;
        }
    }
    // Uses the sink's total, so that the compiler cannot drop the decoding as having no effect.
    benchmark::DoNotOptimize(sink.commands);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_DecodeFromMemory);

// The same stream through a loopback TCP link, written by a plain socket in
// one piece: what the game's pump does per message (socket reads, framing,
// the record copy, decoding).
void BM_DecodeThroughTcpLink(benchmark::State& state)
{
    int count = 0;
    const std::vector<std::uint8_t> stream = typicalStream(5000, count);
    const int listenFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, so the system picks a free one, and getsockname reads it back for
    // the game's side to connect to.
    bind(listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listenFd, 1);
    socklen_t len = sizeof a;
    getsockname(listenFd, reinterpret_cast<sockaddr*>(&a), &len);
    CommLink* game = CommObject();
    CommConnect(game, "ethernet", "127.0.0.1", ntohs(a.sin_port), kCommFramed | kCommLocalPeer);
    const int hostFd = accept(listenFd, nullptr, nullptr);
    ChannelThresholds thresholds = initialChannelThresholds();
    CountingSink sink;
    std::uint8_t record[1600];
    for (auto _ : state) {
        // Writing needs its own thread: a stream larger than the socket buffers would block send
        // until someone reads, and the reader is this thread. The loop handles partial sends, and
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a signal.
        std::thread writer([&] {
            for (std::size_t at = 0; at < stream.size();) {
                const ssize_t n = ::send(hostFd, stream.data() + at, stream.size() - at, MSG_NOSIGNAL);
                if (n <= 0) break;
                at += static_cast<std::size_t>(n);
            }
        });
        for (int got = 0; got < count;) {
            if (!CommMessageCheck(game, 1000)) break;
            const int n = CommReceiveMessage(game, -1, record, sizeof record);
            decodeHostMessage(record, static_cast<std::size_t>(n), false, thresholds, sink);
            ++got;
        }
        // The writer must finish before the next pass, or two threads would mix their bytes on one
        // socket.
        writer.join();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
    CommObjectFree(game);
    ::close(hostFd);
    ::close(listenFd);
}
BENCHMARK(BM_DecodeThroughTcpLink)->UseRealTime();

struct LatencyDisplay : FeedbackDisplay {
    std::mutex* lock;
    std::vector<Clock::time_point>* sentAt;
    const HovexNumberFeeder* feeder = nullptr;
    std::vector<double> latencyMs;  // from the host's send
    std::vector<double> arrivalMs;  // from the arrival stamp
    int lastByte = -1;
    void setBarThreshold(FeedbackBar, float) override {}
    void setBarValue(FeedbackBar bar, float v) override
    {
        if (bar != FeedbackBar::Target || v < 0) return;
        // Rounds the bar value to the byte that serves as index into sentAt: 0.5 gives 128 and 1.0
        // gives 255, the last of the 256 slots. The sender files its stamp under its own b, so
        // latencyMs is right only while both numbers agree.
        const int b = static_cast<int>(v * 255.f + 0.5f);
        // A value that is handed over again in later frames counts once, at its first showing.
        if (b == lastByte) return;
        lastByte = b;
        // Taken before the lock, so that waiting for the sender is not counted as latency.
        const Clock::time_point now = Clock::now();
        arrivalMs.push_back(std::chrono::duration<double, std::milli>(now - feeder->lastArrival()).count());
        std::lock_guard<std::mutex> g(*lock);
        latencyMs.push_back(std::chrono::duration<double, std::milli>(now - (*sentAt)[b]).count());
    }
    void addNitroTicks(unsigned) override {}
    void setPointCounter(unsigned) override {}
    void setNitroTimeLimit(float) override {}
};

double percentile(std::vector<double> v, double p)
{
    // Sorts its own copy, so the caller's samples keep their order. The rank is cut down to a
    // whole index: for 200 samples, 0.99 x 199 = 197.01 picks index 197. An empty list gives 0.
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// The host sends a new target value at irregular times; the game runs 40
// frames a second, pumping the link in each frame's tick.
void BM_ArrivalToBarLatency(benchmark::State& state)
{
    resetLogForTests("/dev/null");
    constexpr double kFrameMs = 25.0;
    CommListener* listener = CommListen("127.0.0.1", 0);
    SettingsFile cfg;
    cfg.set("hostname", "127.0.0.1");
    cfg.set("port", std::to_string(CommListenerPort(listener)));
    std::mutex lock;
    std::vector<Clock::time_point> sentAt(256);
    LatencyDisplay display;
    display.lock = &lock;
    display.sentAt = &sentAt;
    MessageBoard messages;
    for (auto _ : state) {
        HovexNumberFeeder feeder(cfg, messages);
        feeder.setOutputs({&display});
        // Has to be set before the first tick, because setBarValue reads the arrival stamp through
        // this pointer.
        display.feeder = &feeder;
        feeder.connect();
        CommLink* host = CommObject();
        CommAccept(listener, host, 1000);
        while (!feeder.session()->alive()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::atomic<bool> running{true};
        const int messages = static_cast<int>(state.range(0));
        std::thread sender([&] {
            std::uint32_t seed = 12345;
            for (int i = 0; i < messages && running; ++i) {
                // The fixed seed gives the same waits in each run, between 30 and just under 50
                // ms. The first is 30000 + 54236 % 20000 = 44236 microseconds. Since each is
                // longer than a 25 ms frame, values rarely share one.
                seed = seed * 1103515245u + 12345u;
                std::this_thread::sleep_for(std::chrono::microseconds(30000 + (seed >> 16) % 20000));
                // Runs from 1 to 250 and then starts again, so it stays inside the table and
                // neighbouring messages always differ, which the display's repeat check relies on.
                const int b = 1 + i % 250;
                const float f = (static_cast<float>(b) + 0.5f) / 6.3f;
                {
                    std::lock_guard<std::mutex> g(lock);
                    // Stamped before the send, so the entry is there by the time the display looks
                    // it up. The lock is released before sending, so the frame loop never waits on
                    // the socket.
                    sentAt[b] = Clock::now();
                }
                CommSendFloats(host, 162, &f, 1);
            }
            running = false;
        });
        auto next = Clock::now();
        while (running) {
            feeder.tick(0.025f);
            // Deadlines advance by a fixed 25000 microseconds from the start, so the time a tick
            // takes does not add up to drift.
            next += std::chrono::microseconds(static_cast<long>(kFrameMs * 1000));
            std::this_thread::sleep_until(next);
        }
        sender.join();
        // One more tick after the sender is done, for a value that came in after the loop's last
        // one.
        feeder.tick(0.025f);
        CommObjectFree(host);
    }
    CommListenerFree(listener);
    const double p50 = percentile(display.arrivalMs, 0.5), p99 = percentile(display.arrivalMs, 0.99);
    state.counters["samples"] = static_cast<double>(display.arrivalMs.size());
    state.counters["p50_ms"] = p50;
    state.counters["p99_ms"] = p99;
    // Latency in units of the frame time: 12.5 ms is 0.5 frames.
    state.counters["p50_frames"] = p50 / kFrameMs;
    state.counters["p99_frames"] = p99 / kFrameMs;
    state.counters["send_p50_ms"] = percentile(display.latencyMs, 0.5);
    state.counters["send_p99_ms"] = percentile(display.latencyMs, 0.99);
}
// One pass is enough, as it sends 200 messages and takes 6 to 10 seconds of waits. With fewer than
// 250 messages, no byte value is used twice.
BENCHMARK(BM_ArrivalToBarLatency)->Arg(200)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
