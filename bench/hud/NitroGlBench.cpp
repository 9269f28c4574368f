// The nitro tank and the whole HUD on the OpenGL driver (needs a display:
// xvfb-run with Mesa's software GL, pinned as docs/performance.md says), from the
// game folder's own pictures at 1024 x 768. The CPU time per frame is the
// game thread's: the tank's liquid composed into its texture, uploaded and
// drawn; and the HUD as the game draws it, without the nitro objects and
// with the tank filling while the banner flies its round.

#include "game/engine/EngineContext.h"
#include "game/core/NumberFeederClient.h"
#include "game/hud/HUDOverlay.h"
#include "game/hud/NitroTank.h"

#include <irrlicht.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <unistd.h>

using namespace irr;

namespace {

class SinkClient : public kelvane::NumberFeederClient {
public:
    void setFeedback(float x) override { benchmark::DoNotOptimize(last = x); }
    float last = 0.f;
};

// An OpenGL device in the game folder, or nullptr (and the benchmark skipped).
IrrlichtDevice* openGl(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display (xvfb-run)");
        return nullptr;
    }
    if (chdir(KELVANE_BENCH_GAME_DIR) != 0) {
        state.SkipWithError("no game folder");
        return nullptr;
    }
    SIrrlichtCreationParameters params;
    params.DriverType = video::EDT_OPENGL;
    params.WindowSize = core::dimension2du(1024, 768);
    IrrlichtDevice* device = createDeviceEx(params);
    if (!device) state.SkipWithError("no OpenGL device");
    return device;
}

void closeGl(IrrlichtDevice* device)
{
    device->closeDevice();
    device->run();
    device->drop();
}

void BM_TankFrameGl(benchmark::State& state)
{
    IrrlichtDevice* device = openGl(state);
    if (!device) return;
    video::IVideoDriver* driver = device->getVideoDriver();
    {
        kelvane::EngineContext engine(device);
        kelvane::HUDOverlay hud(kelvane::HUDResources::fromEngine(engine));
        std::shared_ptr<kelvane::HUDPainter> painter = kelvane::createDriverPainter(driver);
        kelvane::NitroTank tank(driver, hud.rightBar(), painter, nullptr);
        if (!tank.ready()) state.SkipWithError("the tank's pictures are missing");
        tank.setTimeLimit(1e9f);
        tank.addTicks(15);
        for (auto _ : state) {
            driver->beginScene(true, false);
            tank.step(0.025f);
            tank.draw();
            driver->endScene();
        }
    }
    closeGl(device);
}
BENCHMARK(BM_TankFrameGl)->Unit(benchmark::kMicrosecond);

// The HUD's frame; with range(0) = 1 the tank fills tick by tick (and
// empties as a ramp would make it) while the banner flies again and again.
void BM_HudFrameGl(benchmark::State& state)
{
    IrrlichtDevice* device = openGl(state);
    if (!device) return;
    video::IVideoDriver* driver = device->getVideoDriver();
    {
        kelvane::EngineContext engine(device);
        kelvane::HUDOverlay hud(kelvane::HUDResources::fromEngine(engine));
        const bool nitro = state.range(0) != 0;
        if (nitro) {
            std::shared_ptr<kelvane::HUDPainter> painter = kelvane::createDriverPainter(driver);
            hud.setNitro(std::make_unique<kelvane::NitroTank>(driver, hud.rightBar(), painter, nullptr),
                         std::make_unique<kelvane::NitroBanner>(driver, painter, nullptr));
            hud.setNitroTimeLimit(1e9f);
        }
        SinkClient left, target, right;
        hud.setBarClients(&left, &target, &right);
        u32 ms = 0;
        float value = 0.f;
        int frame = 0;
        for (auto _ : state) {
            value = value > 1.f ? 0.f : value + 0.01f;
            hud.setBarThreshold(kelvane::FeedbackBar::Target, 0.4f);
            hud.setBarValue(kelvane::FeedbackBar::Target, value);
            hud.setBarValue(kelvane::FeedbackBar::Left, value * 0.5f);
            hud.setBarValue(kelvane::FeedbackBar::Right, 1.f - value);
            hud.setPointCounter(ms / 1000);
            if (nitro && ++frame % 20 == 0) {
                hud.addNitroTicks(1);
                if (hud.nitroFull()) hud.beginNitroEmptying();
                hud.startNitroBanner();
            }
            device->getTimer()->setTime(ms += 25);
            driver->beginScene(true, false);
            hud.simulate(ms);
            hud.draw();
            driver->endScene();
        }
    }
    closeGl(device);
}
BENCHMARK(BM_HudFrameGl)->Arg(0)->Arg(1)->ArgName("nitro")->Unit(benchmark::kMicrosecond);

} // namespace
