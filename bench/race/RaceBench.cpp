// One race frame on a generated course (meadow_lake) with the three boats,
// the camera rig, the path animator and the HUD. On the null driver it is
// the game's own CPU time per frame (scene animation, culling and the HUD
// update, the driver drawing nothing); on OpenGL (needs a display, e.g.
// xvfb-run with Mesa's software GL) at 1024x768 its rate is the frame rate.
// The /wakes:1 variants give every boat its wakes and flames, the /wakes:0
// ones none; the WakeUpdate pair runs the three boats at full speed.

#include "game/effects/CFogSkyBoxSceneNode.h"
#include "game/race/Boat.h"
#include "game/effects/BoatParticles.h"
#include "game/effects/CWakeParticleSystemSceneNode.h"
#include "game/engine/SceneHelpers.h"
#include "game/race/CSplineSceneNodeFactory.h"
#include "game/shell/CourseMaterials.h"
#include "game/effects/SimpleWater.h"
#include "game/engine/EngineContext.h"
#include "game/hud/HUDOverlay.h"
#include "game/race/RaceSetup.h"
#include "game/race/SplineAnimator.h"

#include <irrlicht.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

using namespace irr;

namespace {

class Race {
public:
    Race(video::E_DRIVER_TYPE type, bool wakes, bool fullSpeed = false)
    {
        if (chdir(KELVANE_BENCH_GAME_DIR) != 0) {
            problem_ = "no game folder";
            return;
        }
        device_ = createDevice(type, core::dimension2du(1024, 768), 32, false, false, false);
        if (!device_) {
            problem_ = "no device";
            return;
        }
        engine_.set(device_);
        scene::ISceneManager* smgr = device_->getSceneManager();
        kelvane::registerSplineSceneNodeFactory(smgr, device_, kelvane::createFogSkyBox);
        if (!smgr->loadScene("terrain/meadow_lake.irr")) {
            problem_ = "no course";
            return;
        }
        hud_ = std::make_unique<kelvane::HUDOverlay>(kelvane::HUDResources::fromEngine(engine_));
        kelvane::BoatParticleLook look;
        look.wakes = wakes;
        if (!race_) race_ = std::make_unique<kelvane::RaceScene>(smgr, &engine_.engineTimer());
        race_->setup(device_->getTimer()->getTime(), hud_.get(), kelvane::boatParticleEffects(look));
        kelvane::attachRoundPathAnimator(smgr, device_->getTimer()->getTime(), 120, nullptr,
                                         &engine_.engineTimer());
        race_->placeFollowers();
        kelvane::prepareCourseMaterials(smgr);
        kelvane::createSimpleWater(engine_);
        const kelvane::RaceNodes& race = race_->nodes();
        race.purple->setFeedback(fullSpeed ? 1.f : 0.3f);
        race.trainee->setFeedback(fullSpeed ? 1.f : 0.6f);
        race.yellow->setFeedback(fullSpeed ? 1.f : -0.2f);
        ready_ = true;
    }
    ~Race()
    {
        if (race_) race_->forgetHud();
        race_.reset();
        hud_.reset();
        engine_.set(nullptr);
        if (device_) device_->drop();
    }

    bool ready() const { return ready_; }
    const char* problem() const { return problem_; }
    // The next frame's time: 40 frames a second.
    u32 step() { return now_ += 25; }
    IrrlichtDevice* device() const { return device_; }
    kelvane::HUDOverlay& hud() { return *hud_; }

private:
    kelvane::EngineContext engine_;
    IrrlichtDevice* device_ = nullptr;
    std::unique_ptr<kelvane::HUDOverlay> hud_;
    std::unique_ptr<kelvane::RaceScene> race_;  // after the HUD: it lets go first
    bool ready_ = false;
    const char* problem_ = "";
    u32 now_ = 0;
};

// Scene animation (path animator, boats, weather, followers) and the HUD
// update: what the game computes itself each frame.
void BM_RaceAnimateAndHud(benchmark::State& state)
{
    Race race(video::EDT_NULL, state.range(0) != 0);
    if (!race.ready()) {
        state.SkipWithError(race.problem());
        return;
    }
    scene::ISceneNode* root = race.device()->getSceneManager()->getRootSceneNode();
    for (auto _ : state) {
        const u32 t = race.step();
        race.device()->getTimer()->setTime(t);
        root->OnAnimate(t);
        race.hud().simulate(t);
        race.hud().draw();
    }
}
BENCHMARK(BM_RaceAnimateAndHud)->ArgName("wakes")->Arg(0)->Arg(1);

// The particles' share of a frame: the scene animation (which runs every
// boat's effects) of three boats at full speed, with and without wakes, once
// the particles alive have reached their steady number; the difference of
// the pair is the particle update.
void BM_WakeUpdate(benchmark::State& state)
{
    Race race(video::EDT_NULL, state.range(0) != 0, true);
    if (!race.ready()) {
        state.SkipWithError(race.problem());
        return;
    }
    scene::ISceneNode* root = race.device()->getSceneManager()->getRootSceneNode();
    auto step = [&] {
        const u32 t = race.step();
        race.device()->getTimer()->setTime(t);
        root->OnAnimate(t);
    };
    for (int i = 0; i < 200; ++i) step();  // 5 s: full speed, wakes at their length
    for (auto _ : state) step();
    std::size_t particles = 0;
    kelvane::NodeList nodes;
    kelvane::findNodesByType(kelvane::kWakeParticleType, nodes, root);
    for (scene::ISceneNode* n : nodes) particles += static_cast<kelvane::CWakeParticleSystemSceneNode*>(n)->particles().size();
    state.counters["particles"] = static_cast<double>(particles);
}
BENCHMARK(BM_WakeUpdate)->ArgName("wakes")->Arg(0)->Arg(1);

// A whole frame on a driver: animation, culling, drawing and the HUD.
void raceFrames(benchmark::State& state, Race& race)
{
    if (!race.ready()) {
        state.SkipWithError(race.problem());
        return;
    }
    IrrlichtDevice* device = race.device();
    for (auto _ : state) {
        if (!device->run()) break;
        device->getTimer()->setTime(race.step());
        video::IVideoDriver* driver = device->getVideoDriver();
        driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
        device->getSceneManager()->drawAll();
        race.hud().simulate(device->getTimer()->getTime());
        race.hud().draw();
        driver->endScene();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RaceFrameNullDriver(benchmark::State& state)
{
    Race race(video::EDT_NULL, state.range(0) != 0);
    raceFrames(state, race);
}
BENCHMARK(BM_RaceFrameNullDriver)->ArgName("wakes")->Arg(0)->Arg(1);

// Frames per second = items_per_second. One window for every repetition: a
// virtual X server resets when its last client leaves and refuses the next
// one for a moment.
void BM_RaceFrameOpenGL(benchmark::State& state)
{
    static Race withoutWakes(video::EDT_OPENGL, false);
    static Race withWakes(video::EDT_OPENGL, true);
    raceFrames(state, state.range(0) ? withWakes : withoutWakes);
}
BENCHMARK(BM_RaceFrameOpenGL)->ArgName("wakes")->Arg(0)->Arg(1)->UseRealTime()->MinTime(5.0);

} // namespace
