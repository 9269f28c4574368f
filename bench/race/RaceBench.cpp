// One race frame on a generated course (meadow_lake) with the three boats,
// the camera rig, the path animator and the HUD. On the null driver it is
// the game's own CPU time per frame (scene animation, culling and the HUD
// update, the driver drawing nothing); on OpenGL (needs a display, e.g.
// xvfb-run with Mesa's software GL) at 1024x768 its rate is the frame rate.

#include "race/Boat.h"
#include "race/CSplineSceneNodeFactory.h"
#include "shell/CourseMaterials.h"
#include "effects/SimpleWater.h"
#include "engine/EngineContext.h"
#include "hud/HUDOverlay.h"
#include "race/RaceSetup.h"
#include "race/SplineAnimator.h"

#include <irrlicht.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

using namespace irr;

namespace {

class Race {
public:
    explicit Race(video::E_DRIVER_TYPE type)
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
        kelvane::engine().set(device_);
        scene::ISceneManager* smgr = device_->getSceneManager();
        kelvane::registerSplineSceneNodeFactory(smgr, device_);
        if (!smgr->loadScene("terrain/meadow_lake.irr")) {
            problem_ = "no course";
            return;
        }
        hud_ = std::make_unique<kelvane::HUDOverlay>();
        kelvane::setupRace(smgr, hud_.get());
        kelvane::attachRoundPathAnimator(smgr, device_->getTimer()->getTime(), 120);
        kelvane::placeFollowers();
        kelvane::prepareCourseMaterials(smgr);
        kelvane::createSimpleWater(smgr);
        const kelvane::RaceNodes& race = kelvane::raceNodes();
        race.purple->setFeedback(0.3f);
        race.trainee->setFeedback(0.6f);
        race.yellow->setFeedback(-0.2f);
        ready_ = true;
    }
    ~Race()
    {
        kelvane::forgetRaceHud();
        hud_.reset();
        kelvane::engine().set(nullptr);
        if (device_) device_->drop();
    }

    bool ready() const { return ready_; }
    const char* problem() const { return problem_; }
    // The next frame's time: 40 frames a second.
    u32 step() { return now_ += 25; }
    IrrlichtDevice* device() const { return device_; }
    kelvane::HUDOverlay& hud() { return *hud_; }

private:
    IrrlichtDevice* device_ = nullptr;
    std::unique_ptr<kelvane::HUDOverlay> hud_;
    bool ready_ = false;
    const char* problem_ = "";
    u32 now_ = 0;
};

// Scene animation (path animator, boats, weather, followers) and the HUD
// update: what the game computes itself each frame.
void BM_RaceAnimateAndHud(benchmark::State& state)
{
    Race race(video::EDT_NULL);
    if (!race.ready()) {
        state.SkipWithError(race.problem());
        return;
    }
    scene::ISceneNode* root = race.device()->getSceneManager()->getRootSceneNode();
    for (auto _ : state) {
        const u32 t = race.step();
        race.device()->getTimer()->setTime(t);
        root->OnAnimate(t);
        race.hud().update();
    }
}
BENCHMARK(BM_RaceAnimateAndHud);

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
        race.hud().update();
        driver->endScene();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RaceFrameNullDriver(benchmark::State& state)
{
    Race race(video::EDT_NULL);
    raceFrames(state, race);
}
BENCHMARK(BM_RaceFrameNullDriver);

// Frames per second = items_per_second. One window for every repetition: a
// virtual X server resets when its last client leaves and refuses the next
// one for a moment.
void BM_RaceFrameOpenGL(benchmark::State& state)
{
    static Race race(video::EDT_OPENGL);
    raceFrames(state, race);
}
BENCHMARK(BM_RaceFrameOpenGL)->UseRealTime()->MinTime(5.0);

} // namespace
