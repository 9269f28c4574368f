#pragma once
// One frame of a race drawn at the full picture and at every level of the
// frame budget, with the clock held, so that what a level changes in the
// picture is a figure: each level's difference to the full picture (root
// mean square and largest, over the colour channels) goes to the log, and
// each picture to a PNG for looking at. Asked for by the benchmarks through
// KELVANE_STILL_FRAMES=<file prefix> (KELVANE_STILL_AFTER_MS: the racing
// time before the frame, 8000 by default).

#include <irrlicht.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelvane {

class EngineTimer;
class SceneBudget;

// The difference of two pictures of the same size, channels 0..1.
struct PictureDifference {
    double rmse = 0;
    double largest = 0;
};
PictureDifference pictureDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

class StillFrames {
public:
    // From the environment; none when it does not ask. `timer`, held while
    // the pictures are drawn, outlives the stills.
    static std::unique_ptr<StillFrames> fromEnvironment(EngineTimer& timer);
    StillFrames(EngineTimer& timer, std::string prefix, std::uint32_t afterMs)
        : timer_(timer), prefix_(std::move(prefix)), afterMs_(afterMs)
    {
    }

    // Called each racing frame with the racing time so far; true once, when due.
    bool due(std::uint32_t racingMs);
    // Draws the scene (`drawScene`: the frame's 3D part) at each level and
    // writes the pictures and the log lines; leaves the budget's level as it was.
    void capture(irr::video::IVideoDriver* driver, SceneBudget& budget, const std::function<void()>& drawScene);
    // Switches the scene's reduced detail (the water images' ground, the far
    // ground) off for the full picture and on for every other one.
    void setDetailSwitch(std::function<void(bool full)> fullDetail) { fullDetail_ = std::move(fullDetail); }

private:
    EngineTimer& timer_;
    std::string prefix_;
    std::uint32_t afterMs_;
    bool done_ = false;
    std::function<void(bool full)> fullDetail_;
};

} // namespace kelvane
