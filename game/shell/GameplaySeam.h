#pragma once
// What the round states ask of the race, the HUD, the results screen and
// the water. The game fills these in as those parts exist; each is optional.

#include <functional>

namespace kelvane {

struct GameplaySeam {
    std::function<void()> roundStarted;       // boat engine sounds start
    std::function<void()> courseAbandoned;    // boat engine sounds stop
    std::function<void(float seconds)> animate;  // engine sounds, water
    std::function<void()> drawHud;
    std::function<void()> drawResults;
    std::function<void()> resetWater;         // clean-up and set-up before a load
    std::function<void()> endOfRun;           // water, population, shaders
};

} // namespace kelvane
