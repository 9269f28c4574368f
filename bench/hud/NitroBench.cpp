// CPU time of the nitro tank's per-frame work: the counting step and the
// liquid composed through the window, at the generated tank's size
// (a 64 x 160 window over a strip twice as tall).

#include "game/hud/NitroCount.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 64, kWindow = 160, kStrip = 320;

void TankFrame(benchmark::State& state)
{
    std::vector<std::uint32_t> strip(kWidth * kStrip, 0xF0406080u), mask(kWidth * kWindow, 0xFF0000C0u);
    std::vector<std::uint32_t> out(kWidth * kWindow);
    kelvane::NitroCount count;
    count.timeLimit = 1e9f;
    count.addTicks(15);
    for (auto _ : state) {
        count.step(0.025f);
        kelvane::composeLiquid(strip.data(), kWidth, mask.data(), kWidth, out.data(), kWidth, kWidth, kWindow,
                               count.contentsOffset(kStrip - kWindow));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(TankFrame);

} // namespace
