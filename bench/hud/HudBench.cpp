// CPU time of one HUD frame (three bars with their clients and the point
// counter) on the null device, so the driver's own drawing is left out.
// The bar pictures have the generated pictures' sizes.

#include "game/engine/EngineContext.h"
#include "game/hud/HUDOverlay.h"
#include "game/core/NumberFeederClient.h"

#include <irrlicht.h>

#include <benchmark/benchmark.h>

#include <map>
#include <string>

using namespace irr;

namespace {

// Runs the HUD's simulate and draw in a loop, fed by stand-alone textures that report a size and
// hold no pixels. The resource callback looks names up in a map of those textures, and the loop
// moves a made-up clock and made-up bar values forward before each frame. Teardown order matters:
// the HUD goes first, then the textures, then the device.
class SizedTexture : public video::ITexture {
public:
    SizedTexture(const io::path& name, u32 w, u32 h) : video::ITexture(name), size_(w, h) {}
    void* lock(video::E_TEXTURE_LOCK_MODE, u32) override { return nullptr; }
    void unlock() override {}
    const core::dimension2d<u32>& getOriginalSize() const override { return size_; }
    const core::dimension2d<u32>& getSize() const override { return size_; }
    video::E_DRIVER_TYPE getDriverType() const override { return video::EDT_NULL; }
    video::ECOLOR_FORMAT getColorFormat() const override { return video::ECF_A8R8G8B8; }
    // Four bytes a pixel, to agree with the A8R8G8B8 format reported above.
    u32 getPitch() const override { return size_.Width * 4; }
    void regenerateMipMapLevels(void*) override {}

private:
    core::dimension2d<u32> size_;
};

class SinkClient : public kelvane::NumberFeederClient {
public:
    void setFeedback(float x) override { benchmark::DoNotOptimize(last = x); }
    float last = 0.f;
};

void BM_HudFrame(benchmark::State& state)
{
    IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(1024, 768));
    kelvane::EngineContext engine(device);
    std::map<std::string, SizedTexture*> pictures;
    for (const char* c : {"purple", "yellow"})
        for (auto [piece, h] : {std::pair{"_top.png", 20}, {"_middle.png", 32}, {"_bottom.png", 20}})
            pictures[std::string("hud/") + c + piece] = new SizedTexture("p", 40, h);
    for (const char* c : {"green", "blue"})
        for (auto [piece, w] : {std::pair{"_left.png", 32}, {"_middle.png", 32}, {"_right.png", 32}})
            pictures[std::string("hud/") + c + piece] = new SizedTexture("p", w, 64);

    kelvane::HUDResources resources = kelvane::HUDResources::fromEngine(engine);
    // The lambda holds the map by reference, so the map has to outlive every use of the callback.
    // A name that is not in the map gives nullptr.
    resources.texture = [&](const io::path& name) -> video::ITexture* {
        auto it = pictures.find(name.c_str());
        return it == pictures.end() ? nullptr : it->second;
    };
    {
        // The inner scope destroys the HUD and its clients while the textures and the device still
        // exist.
        kelvane::HUDOverlay hud(resources);
        SinkClient left, target, right;
        hud.setBarClients(&left, &target, &right);
        u32 ms = 0;
        float value = 0.f;
        for (auto _ : state) {
            // The value climbs by 0.01 a frame until it has passed 1, then restarts at 0, so the
            // bars keep changing and the right one, fed 1 - value, runs the opposite way.
            value = value > 1.f ? 0.f : value + 0.01f;
            hud.setBarThreshold(kelvane::FeedbackBar::Target, 0.4f);
            hud.setBarValue(kelvane::FeedbackBar::Target, value);
            hud.setBarValue(kelvane::FeedbackBar::Left, value * 0.5f);
            hud.setBarValue(kelvane::FeedbackBar::Right, 1.f - value);
            hud.setPointCounter(ms / 1000);
            // The device timer and simulate get the same time. At 25 ms a frame the point counter
            // above goes up once in 40 frames.
            device->getTimer()->setTime(ms += 25);
            hud.simulate(ms);
            hud.draw();
        }
    }
    // Gives up the reference that each new created.
    for (auto& [name, texture] : pictures) texture->drop();
    // The context outlives this call, so it lets go of the device before the device is dropped.
    engine.set(nullptr);
    device->drop();
}
BENCHMARK(BM_HudFrame);

} // namespace
