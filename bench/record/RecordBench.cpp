// What the session record costs the main thread: a frame's sample (with and
// without the per-frame values written), one event, and a round's end with
// its row. The writer thread does the disk work meanwhile; the figures are
// the calls' own time.
#include "game/record/SessionRecord.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

using namespace kelvane::record;

namespace {

std::string scratch()
{
    char name[] = "/tmp/kelvane-record-bench-XXXXXX";
    return mkdtemp(name) ? name : "/tmp";
}

SessionInfo info(bool values)
{
    SessionInfo i;
    i.version = "bench";
    i.values = values;
    return i;
}

FrameSample sample(double t)
{
    FrameSample s;
    s.time = t;
    s.frameSeconds = 0.025f;
    s.channels[0] = {0.61f, 0.5f};
    s.channels[1] = {0.3f, 0.4f};
    s.channels[2] = {0.45f, 0.4f};
    s.freshValues = true;
    s.delayMs = 4.2f;
    return s;
}

void frame(benchmark::State& state)
{
    const std::string root = scratch();
    {
        SessionRecord r;
        r.start(root, info(state.range(0) != 0), WallClock::now());
        r.roundStarted(0.0, {1, "bay"});
        double t = 0.0;
        for (auto _ : state) r.frame(sample(t += 0.025));
        r.roundEnded(t, {});
        r.end(t, SessionEnd::Quit);
    }
    std::system(("rm -rf '" + root + "'").c_str());
}
BENCHMARK(frame)->Arg(0)->Arg(1)->ArgName("values");

void rewardEvent(benchmark::State& state)
{
    const std::string root = scratch();
    {
        SessionRecord r;
        r.start(root, info(false), WallClock::now());
        double t = 0.0;
        for (auto _ : state) r.rewardTicks(t += 0.0001, 1);
        r.end(t, SessionEnd::Quit);
    }
    std::system(("rm -rf '" + root + "'").c_str());
}
BENCHMARK(rewardEvent);

// A round of 40 frames per second for 120 s, then its end: the end's cost
// (the row, its percentiles, session.json anew) is what is timed.
void roundEnd(benchmark::State& state)
{
    const std::string root = scratch();
    {
        SessionRecord r;
        r.start(root, info(false), WallClock::now());
        double t = 0.0;
        int round = 0;
        for (auto _ : state) {
            state.PauseTiming();
            r.roundStarted(t, {++round, "bay"});
            for (int f = 0; f < 4800; ++f) r.frame(sample(t += 0.025));
            state.ResumeTiming();
            r.roundEnded(t += 0.025, {10, 10, 10.0, 0, 0});
        }
        r.end(t, SessionEnd::Quit);
    }
    std::system(("rm -rf '" + root + "'").c_str());
}
BENCHMARK(roundEnd)->Unit(benchmark::kMicrosecond);

} // namespace
