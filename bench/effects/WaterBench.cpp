// The water's cost. The normal-map blend is the processor's share of every
// shader-water frame (one 128 x 128 frame of the strip, two reads per
// texel). The race frames on OpenGL (needs a display: xvfb-run with Mesa's
// software GL, pinned as docs/performance.md says) at 1024 x 768 give the frame rate
// of each water setting, in one process so that the ratios hold: a generated
// course (meadow_lake), the boats, the camera rig, the HUD, the shaded
// ground, buoys and boats, and the water with its extra passes.

#include "game/effects/CFogSkyBoxSceneNode.h"
#include "game/effects/ShaderMaterials.h"
#include "game/effects/SimpleWater.h"
#include "game/effects/Water.h"
#include "game/effects/WaterNormalMap.h"
#include "game/engine/EngineContext.h"
#include "game/hud/HUDOverlay.h"
#include "game/race/Boat.h"
#include "game/race/CSplineSceneNodeFactory.h"
#include "game/race/RaceSetup.h"
#include "game/race/SplineAnimator.h"
#include "settings/SettingsKeys.h"
#include "game/shell/CourseMaterials.h"

#include <irrlicht.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <unistd.h>

using namespace irr;

namespace {

kelvane::NormalStrip loadStrip(IrrlichtDevice* device)
{
    kelvane::NormalStrip strip;
    video::IImage* image = device->getVideoDriver()->createImageFromFile("materials/textures/perlin.png");
    if (!image) return strip;
    const core::dimension2du size = image->getDimension();
    strip.width = static_cast<int>(size.Width);
    strip.frameWidth = strip.width / 16;
    strip.frameHeight = static_cast<int>(size.Height);
    for (u32 y = 0; y < size.Height; ++y)
        for (u32 x = 0; x < size.Width; ++x) strip.pixels.push_back(image->getPixel(x, y).color);
    image->drop();
    return strip;
}

void BM_NormalMapBlend(benchmark::State& state)
{
    if (chdir(KELVANE_BENCH_GAME_DIR) != 0) return state.SkipWithError("no game folder");
    IrrlichtDevice* device = createDevice(video::EDT_NULL);
    const kelvane::NormalStrip strip = loadStrip(device);
    device->drop();
    if (strip.pixels.empty()) return state.SkipWithError("no normal strip");
    std::vector<std::uint32_t> out(static_cast<size_t>(strip.frameWidth) * strip.frameHeight);
    kelvane::NormalMapBlend blend;
    blend.start();
    for (auto _ : state) {
        blend.advance(0.025f);
        kelvane::blendNormalFrames(strip, blend.frame, blend.next, blend.fraction(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_NormalMapBlend);

// One OpenGL window for every setting: a virtual X server resets when its
// last client leaves and refuses the next one for a moment.
class GlRace {
public:
    static GlRace& instance()
    {
        static GlRace race;
        return race;
    }

    const char* problem() const { return problem_; }

    // A fresh course with `water` (0 simple .. 3 reflectall).
    bool load(int water)
    {
        if (!device_) return false;
        scene::ISceneManager* smgr = device_->getSceneManager();
        if (water_) water_->endOfRun();
        water_.reset();
        if (race_) race_->forgetHud();
        smgr->clear();
        const bool shaded = shader_->shaderSupport() && water != kelvane::kWaterSimple;
        if (shaded)
            water_ = std::make_unique<kelvane::WaterModule>(engine_, *shader_, water, clip_);
        else
            water_ = std::make_unique<kelvane::SimpleWaterModule>(engine_);
        water_->beforeLoad();
        if (!smgr->loadScene("terrain/meadow_lake.irr")) {
            problem_ = "no course";
            return false;
        }
        kelvane::ShaderMaterials* shader = shader_;
        if (!race_) race_ = std::make_unique<kelvane::RaceScene>(smgr, &engine_.engineTimer());
        race_->setup(device_->getTimer()->getTime(), hud_.get(), [shader, shaded](scene::IMeshSceneNode* mesh) {
            if (shaded)
                mesh->setMaterialType(static_cast<video::E_MATERIAL_TYPE>(
                    shader->getMaterialType(kelvane::kShaderLitSpecular)));
            return std::unique_ptr<kelvane::BoatEffects>();
        });
        kelvane::attachRoundPathAnimator(smgr, device_->getTimer()->getTime(), 120, nullptr,
                                         &engine_.engineTimer());
        race_->placeFollowers();
        kelvane::prepareCourseMaterials(smgr, shader_, shaded);
        water_->afterLoad();
        const kelvane::RaceNodes& race = race_->nodes();
        race.purple->setFeedback(0.3f);
        race.trainee->setFeedback(0.6f);
        race.yellow->setFeedback(-0.2f);
        return true;
    }

    void frame()
    {
        now_ += 25;
        device_->getTimer()->setTime(now_);
        water_->simulate({now_, 0.025f});
        video::IVideoDriver* driver = device_->getVideoDriver();
        driver->beginScene(false, true, video::SColor(255, 0, 0, 0));
        device_->getSceneManager()->drawAll();
        hud_->simulate(now_);
        hud_->draw();
        driver->endScene();
    }
    IrrlichtDevice* device() const { return device_; }

private:
    GlRace()
    {
        if (chdir(KELVANE_BENCH_GAME_DIR) != 0) {
            problem_ = "no game folder";
            return;
        }
        device_ = createDevice(video::EDT_OPENGL, core::dimension2du(1024, 768), 32, false, false, false);
        if (!device_) {
            problem_ = "no OpenGL device (run under a display)";
            return;
        }
        engine_.set(device_);
        kelvane::registerSplineSceneNodeFactory(device_->getSceneManager(), device_, kelvane::createFogSkyBox);
        video::IVideoDriver* driver = device_->getVideoDriver();
        shader_ = new kelvane::ShaderMaterials(engine_, driver->queryFeature(video::EVDF_ARB_GLSL));
        hud_ = std::make_unique<kelvane::HUDOverlay>(kelvane::HUDResources::fromEngine(engine_));
        clip_ = kelvane::ClipPlaneTable(driver);
    }

    kelvane::EngineContext engine_;
    IrrlichtDevice* device_ = nullptr;
    kelvane::ShaderMaterials* shader_ = nullptr;
    std::unique_ptr<kelvane::HUDOverlay> hud_;
    std::unique_ptr<kelvane::RaceScene> race_;  // after the HUD: it lets go first
    kelvane::ClipPlaneTable clip_;
    std::unique_ptr<kelvane::CourseModule> water_;
    const char* problem_ = "";
    u32 now_ = 0;
};

// Frames per second = items_per_second.
void BM_RaceFrameWater(benchmark::State& state)
{
    GlRace& race = GlRace::instance();
    if (!race.load(static_cast<int>(state.range(0)))) return state.SkipWithError(race.problem());
    for (int i = 0; i < 20; ++i) race.frame();  // the fade, the caches
    for (auto _ : state) {
        if (!race.device()->run()) break;
        race.frame();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(kelvane::keys::water.word(kelvane::keys::water.at(static_cast<int>(state.range(0)))));
}
BENCHMARK(BM_RaceFrameWater)->DenseRange(0, 3)->UseRealTime()->MinTime(5.0);

} // namespace
