// What reading the frame back for the operator page costs the main thread,
// on OpenGL at the game's window sizes. Each iteration draws a frame (a full
// screen of rectangles), waits until GL has finished it (the swap waits for
// that in the game anyway), then times only the read-back: the game's way
// (one band of rows of at most half a megabyte per frame, a picture
// every few frames) and, for comparison, the whole screen at once. Run under xvfb-run,
// like the game's other frame figures.

#include <GL/gl.h>

#include <irrlicht.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "game/shell/FrameReadback.h"

using namespace irr;

namespace {

IrrlichtDevice* sharedDevice()
{
    static IrrlichtDevice* device =
        std::getenv("DISPLAY") ? createDevice(video::EDT_OPENGL, core::dimension2du(1024, 768), 24) : nullptr;
    return device;
}

void drawFrame(video::IVideoDriver* driver, const core::dimension2du& size, int n)
{
    driver->beginScene(true, true, video::SColor(255, 30, 60, 90));
    for (int i = 0; i < 16; ++i) {
        const s32 x = static_cast<s32>((i * 61 + n * 7) % size.Width);
        driver->draw2DRectangle(video::SColor(255, 40 * i % 255, 200, 90),
                                core::recti(x, 0, x + static_cast<s32>(size.Width / 8), static_cast<s32>(size.Height)));
    }
    glFinish();
}

// range(0): width of the frame (height 3/4 of it); range(1): 0 the game's way, 1 a plain glReadPixels.
void BM_FrameReadback(benchmark::State& state)
{
    IrrlichtDevice* device = sharedDevice();
    if (!device) return state.SkipWithError("needs a display with OpenGL (xvfb-run)");
    video::IVideoDriver* driver = device->getVideoDriver();
    const core::dimension2du size(static_cast<u32>(state.range(0)), static_cast<u32>(state.range(0) * 3 / 4));
    driver->OnResize(size);
    kelvane::FrameReadback readback(driver);
    std::vector<unsigned char> plain(static_cast<std::size_t>(size.Width) * size.Height * 4);
    int n = 0;
    for (auto _ : state) {
        drawFrame(driver, size, n++);
        const auto t0 = std::chrono::steady_clock::now();
        if (state.range(1) == 0) {
            if (!readback.busy()) readback.start();
            kelvane::RgbFrame f = readback.step();
            benchmark::DoNotOptimize(f.pixels.data());
        } else {
            glReadPixels(0, 0, static_cast<GLsizei>(size.Width), static_cast<GLsizei>(size.Height), GL_BGRA,
                         GL_UNSIGNED_BYTE, plain.data());
            benchmark::DoNotOptimize(plain.data());
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        driver->endScene();
    }
    state.SetLabel(state.range(1) == 0 ? "a band of rows (512 KiB at most) a frame" : "the whole screen at once");
}
BENCHMARK(BM_FrameReadback)
    ->ArgsProduct({{800, 1024, 1920}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(60);

} // namespace
