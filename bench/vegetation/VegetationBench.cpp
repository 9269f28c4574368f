// Vegetation costs: growing each design's two meshes; a course load (scene
// file with its trees, the ground's population) per foliage setting on the
// null driver; and race frames per foliage setting on OpenGL at 1024x768
// (run under xvfb-run, pinned with taskset -c 0,1 and LP_NUM_THREADS=2 for
// two cores of Mesa's software GL).

#include "game/effects/CFogSkyBoxSceneNode.h"
#include "game/effects/ShaderMaterials.h"
#include "game/effects/SimpleWater.h"
#include "game/engine/EngineContext.h"
#include "game/hud/HUDOverlay.h"
#include "game/race/Boat.h"
#include "game/race/CSplineSceneNodeFactory.h"
#include "game/race/RaceSetup.h"
#include "game/race/SplineAnimator.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "game/shell/CourseLoader.h"
#include "game/shell/CourseMaterials.h"
#include "game/vegetation/CTovrinTreeSceneNodeFactory.h"
#include "game/vegetation/CTreeGenerator.h"
#include "game/vegetation/TerrainPopulation.h"
#include "game/vegetation/VegetationModule.h"

#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

using namespace irr;
using namespace kelvane;

namespace {

const char* const kDesigns[] = {"Aspen", "Oak", "Pine", "Willow"};
const char* const kFoliage[] = {"simple", "trees", "all"};

// The near and the far mesh of a new seed each time (no cache hits).
void BM_TreeMeshes(benchmark::State& state)
{
    const char* name = kDesigns[state.range(0)];
    std::ifstream in(std::string(KELVANE_BENCH_GAME_DIR) + "/trees/" + name + ".xml");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto* generator = new CTreeGenerator();
    if (!generator->loadDesign(text.data(), text.size())) state.SkipWithError("no design");
    state.SetLabel(name);
    std::int32_t seed = 1000;
    for (auto _ : state) {
        generator->buildTreeMesh(6, seed, true, 0)->drop();
        generator->buildTreeMesh(4, seed, false, 1)->drop();
        ++seed;
    }
    generator->drop();
}
BENCHMARK(BM_TreeMeshes)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// loadCourse on the null driver for meadow_lake (the course with the most
// shore): the scene file with its trees, then the vegetation module.
void BM_CourseLoadByFoliage(benchmark::State& state)
{
    if (chdir(KELVANE_BENCH_GAME_DIR) != 0) {
        state.SkipWithError("no game folder");
        return;
    }
    IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(1024, 768));
    EngineContext engine(device);
    const FoliageLevel foliage = keys::foliage.at(static_cast<int>(state.range(0)));
    state.SetLabel(kFoliage[state.range(0)]);
    registerSplineSceneNodeFactory(device->getSceneManager(), device, kelvane::createFogSkyBox);
    registerTreeSceneNodeFactory(device->getSceneManager(), device, foliage, nullptr);
    {
        VegetationModule vegetation(device->getSceneManager(), foliage);
        CourseModules modules;
        modules.add(vegetation);
        const std::atomic<bool> quit{false};
        CourseLoader loader(engine, quit, SettingsFile::diskReader());
        loader.setModules(&modules);
        loader.buildCatalogue();
        loader.addResourceArchives();
        int index = -1;
        for (std::size_t i = 0; i < loader.catalogue().size(); ++i)
            if (loader.catalogue()[i] == "meadow_lake.cfg") index = static_cast<int>(i);
        if (index < 0) state.SkipWithError("no meadow_lake");
        else
            for (auto _ : state) {
                device->getSceneManager()->clear();
                loader.loadCourse(index);
            }
        vegetation.endOfRun();
    }
    engine.set(nullptr);
    device->drop();
}
BENCHMARK(BM_CourseLoadByFoliage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(5);

// One OpenGL window for every setting: a virtual X server resets when its
// last client leaves and refuses the next one for a moment.
struct GlRace {
    GlRace()
    {
        if (chdir(KELVANE_BENCH_GAME_DIR) != 0) return;
        device = createDevice(video::EDT_OPENGL, core::dimension2du(1024, 768), 32, false, false, false);
        if (!device) return;
        engine.set(device);
        registerSplineSceneNodeFactory(device->getSceneManager(), device, kelvane::createFogSkyBox);
        // The leaves through the game's vertex-colour shader.
        shader = new ShaderMaterials(engine, true);
        hud = std::make_unique<HUDOverlay>(HUDResources::fromEngine(engine));
    }
    ~GlRace()
    {
        if (race) race->forgetHud();
        race.reset();
        population.reset();
        hud.reset();
        engine.set(nullptr);
        if (device) device->drop();
        if (shader) shader->drop();
    }
    // The course laid anew for one foliage setting, as a load would.
    bool load(int foliage)
    {
        const FoliageLevel level = keys::foliage.at(foliage);
        scene::ISceneManager* smgr = device->getSceneManager();
        population.reset();
        smgr->clear();
        // The scene manager asks the newest factory first: this setting's trees.
        registerTreeSceneNodeFactory(smgr, device, level, shader);
        if (!smgr->loadScene("terrain/meadow_lake.irr")) return false;
        population = std::make_unique<TerrainPopulation>(smgr, course, level);
        if (!race) race = std::make_unique<kelvane::RaceScene>(smgr, &engine.engineTimer());
        race->setup(device->getTimer()->getTime(), hud.get());
        attachRoundPathAnimator(smgr, device->getTimer()->getTime(), 120, nullptr, &engine.engineTimer());
        race->placeFollowers();
        prepareCourseMaterials(smgr);
        createSimpleWater(engine);
        race->nodes().trainee->setFeedback(0.6f);
        return true;
    }
    EngineContext engine;
    IrrlichtDevice* device = nullptr;
    ShaderMaterials* shader = nullptr;
    std::unique_ptr<HUDOverlay> hud;
    const SettingsFile course{"levels/meadow_lake.cfg", SettingsFile::diskReader()};
    std::unique_ptr<RaceScene> race;  // after the HUD: it lets go first
    std::unique_ptr<TerrainPopulation> population;
    u32 now = 0;
};

// Frames per second = items_per_second, the boats going round the course.
void BM_RaceFramesByFoliage(benchmark::State& state)
{
    static GlRace race;
    if (!race.device || !race.load(static_cast<int>(state.range(0)))) {
        state.SkipWithError("no OpenGL device or no course");
        return;
    }
    state.SetLabel(kFoliage[state.range(0)]);
    for (auto _ : state) {
        if (!race.device->run()) break;
        race.device->getTimer()->setTime(race.now += 25);
        video::IVideoDriver* driver = race.device->getVideoDriver();
        driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
        race.device->getSceneManager()->drawAll();
        race.hud->simulate(race.now);
        race.hud->draw();
        driver->endScene();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaceFramesByFoliage)->DenseRange(0, 2)->UseRealTime()->MinTime(10.0);

} // namespace
