// Course load time per course on the null driver: from loadCourse to the
// loader thread's end (scene file, race set-up, path), without texture uploads.
#include "game/shell/CourseLoader.h"
#include "game/engine/EngineContext.h"
#include "game/core/Round.h"
#include "settings/SettingsFile.h"

#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace kelvane;

namespace {

// Each benchmark run works in a temporary copy of the game folder, which becomes the working
// directory of the whole process and is deleted when the run ends. The copy, the null device and
// the catalogue are prepared before the timed loop, which then loads the one course chosen by its
// catalogue index.
struct GameFolder {
    GameFolder()
    {
        char pattern[] = "/tmp/kelvane-bench-XXXXXX";
        dir = mkdtemp(pattern);
        const std::string copy = "cp -r '" KELVANE_GAME_DIR "/.' '" + dir + "'";
        ok = std::system(copy.c_str()) == 0 && chdir(dir.c_str()) == 0;
    }
    ~GameFolder()
    {
        const std::string clean = "rm -rf '" + dir + "'";
        std::system(clean.c_str());
    }
    std::string dir;
    bool ok = false;
};

} // namespace

static void BM_CourseLoad(benchmark::State& state)
{
    GameFolder folder;
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(1024, 768));
    EngineContext engine(device);
    {
        // This block ends the loader's life before the engine lets go of the device and the device
        // is dropped.
        const std::atomic<bool> quit{false};
        CourseLoader loader(engine, quit, SettingsFile::diskReader());
        loader.buildCatalogue();
        loader.addResourceArchives();
        const int index = static_cast<int>(state.range(0));
        if (!folder.ok || index >= static_cast<int>(loader.catalogue().size())) {
            state.SkipWithError("no such course");
        } else {
            state.SetLabel(loader.catalogue()[static_cast<std::size_t>(index)]);
            for (auto _ : state) {
                // Empties the scene so that courses do not pile up over iterations; this clearing
                // is part of the measured time.
                device->getSceneManager()->clear();
                loader.loadCourse(index);
            }
        }
    }
    engine.set(nullptr);
    device->drop();
}
BENCHMARK(BM_CourseLoad)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
