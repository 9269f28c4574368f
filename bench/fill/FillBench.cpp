// How many screens of pixels the renderer fills in a frame. Each frame draws
// a number of full-screen layers at 1024 x 768 in one material, without depth
// test, and is timed to its swap. Run it where the game's frame rates are
// measured (Mesa's software GL pinned to two cores, as docs/performance.md says): the
// time per layer against a frame's budget (25 ms at 40 fps) says how much
// overdraw a frame can afford at all, whatever the scene.

#include <irrlicht.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace irr;

namespace {

enum Fill { kAddUntextured, kAddParticle, kSolidParticle };

const core::dimension2du kScreen(1024, 768);

struct Layers {
    std::vector<video::S3DVertex> vertices;
    std::vector<u16> indices;
};

// `count` quads over the whole view of the camera below, at z = 0.
Layers fullScreenLayers(int count, float fovY)
{
    const float halfHeight = 10.f * std::tan(fovY / 2.f) * 1.02f;
    const float halfWidth = halfHeight * kScreen.Width / kScreen.Height;
    Layers layers;
    const video::SColor grey(255, 20, 20, 20);
    for (int i = 0; i < count; ++i) {
        const u16 first = static_cast<u16>(layers.vertices.size());
        layers.vertices.emplace_back(-halfWidth, -halfHeight, 0.f, 0.f, 0.f, -1.f, grey, 0.f, 1.f);
        layers.vertices.emplace_back(-halfWidth, halfHeight, 0.f, 0.f, 0.f, -1.f, grey, 0.f, 0.f);
        layers.vertices.emplace_back(halfWidth, halfHeight, 0.f, 0.f, 0.f, -1.f, grey, 1.f, 0.f);
        layers.vertices.emplace_back(halfWidth, -halfHeight, 0.f, 0.f, 0.f, -1.f, grey, 1.f, 1.f);
        for (u16 v : {0, 1, 2, 0, 2, 3}) layers.indices.push_back(static_cast<u16>(first + v));
    }
    return layers;
}

// One window for the whole run: a virtual X server may reset between
// windows and refuse the next one.
IrrlichtDevice* sharedDevice()
{
    static IrrlichtDevice* device = std::getenv("DISPLAY") ? createDevice(video::EDT_OPENGL, kScreen, 24) : nullptr;
    return device;
}

void BM_Fill(benchmark::State& state)
{
    const auto fill = static_cast<Fill>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    IrrlichtDevice* device = sharedDevice();
    if (!device) return state.SkipWithError("needs a display with OpenGL (xvfb-run)");
    video::IVideoDriver* driver = device->getVideoDriver();
    scene::ISceneManager* smgr = device->getSceneManager();
    scene::ICameraSceneNode* camera = smgr->getActiveCamera();
    if (!camera) {
        camera = smgr->addCameraSceneNode(nullptr, core::vector3df(0, 0, -10), core::vector3df(0, 0, 0));
        camera->setAspectRatio(static_cast<f32>(kScreen.Width) / kScreen.Height);
    }

    video::SMaterial material;
    material.Lighting = false;
    material.FogEnable = false;
    material.BackfaceCulling = false;
    material.ZBuffer = video::ECFN_NEVER;
    material.ZWriteEnable = false;
    material.MaterialType = fill == kSolidParticle ? video::EMT_SOLID : video::EMT_TRANSPARENT_ADD_COLOR;
    if (fill != kAddUntextured) {
        // The wakes' own picture, with mip levels as the game loads it.
        video::ITexture* smoke = driver->getTexture(KELVANE_BENCH_GAME_DIR "/particles/smoke.png");
        if (!smoke) return state.SkipWithError("no particles/smoke.png in the game folder");
        material.setTexture(0, smoke);
    }
    const Layers layers = fullScreenLayers(count, camera->getFOV());

    const auto frame = [&] {
        device->run();
        driver->beginScene(true, true, video::SColor(255, 0, 0, 60));
        smgr->drawAll();
        if (count > 0) {
            driver->setTransform(video::ETS_WORLD, core::matrix4());
            driver->setMaterial(material);
            driver->drawIndexedTriangleList(layers.vertices.data(), static_cast<u32>(layers.vertices.size()),
                                            layers.indices.data(), static_cast<u32>(layers.indices.size() / 3));
        }
        driver->endScene();
    };
    for (int i = 0; i < 10; ++i) frame();
    for (auto _ : state) frame();
    state.counters["layers"] = count;
}

} // namespace

// Material, then layers per frame. Time per frame less the frame without
// layers, divided by the layers, is one screen's fill.
BENCHMARK(BM_Fill)
    ->ArgNames({"fill", "layers"})
    ->Args({kAddUntextured, 0})
    ->Args({kAddUntextured, 8})
    ->Args({kAddParticle, 8})
    ->Args({kAddParticle, 16})
    ->Args({kSolidParticle, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
