// The game's own CPU time per frame on the logo screen: the whole frame of
// the main loop on the null driver, so the driver's drawing costs nothing.
#include "game/engine/EngineContext.h"
#include "game/shell/Game.h"
#include "game/core/Messages.h"
#include "game/core/Round.h"
#include "settings/SettingsFile.h"

#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace kelvane;

// The game folder is copied to a fresh directory that becomes the current folder, so relative
// paths resolve inside the copy, which is removed at the end.
static void BM_LogoFrame(benchmark::State& state)
{
    char pattern[] = "/tmp/kelvane-bench-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    const std::string copy = "cp -r '" KELVANE_GAME_DIR "/.' '" + dir + "'";
    if (std::system(copy.c_str()) != 0 || chdir(dir.c_str()) != 0) {
        state.SkipWithError("no game folder");
        return;
    }
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(1024, 768));
    EngineContext engine(device);
    {
        // This scope destroys the game, and then the objects it was given, before the engine
        // context is emptied and the device dropped.
        std::atomic<bool> quit{false};
        RoundCommandQueue commands;
        MessageBoard messages;
        SettingsFile cfg(keys::kGameCfg, SettingsFile::diskReader());
        Game game({engine, quit, commands, messages, cfg, SettingsFile::diskReader()});
        game.initialise();
        // The second callable ignores its argument and returns at once, so no frame spends time in
        // it.
        game.setPacing(steadyMicroseconds, [](std::uint64_t) {});
        // At most ten untimed frames lead up to the logo screen.
        for (int i = 0; i < 10 && game.round().state != RoundState::Logo; ++i) game.frame();
        // After SkipWithError the timed loop below runs no iterations.
        if (game.round().state != RoundState::Logo) state.SkipWithError("the logo screen was not reached");
        for (auto _ : state) game.frame();
    }
    engine.set(nullptr);
    device->drop();
    const std::string clean = "rm -rf '" + dir + "'";
    std::system(clean.c_str());
}
BENCHMARK(BM_LogoFrame)->Unit(benchmark::kMicrosecond);
