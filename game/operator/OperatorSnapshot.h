#pragma once
// What the operator page shows, as the frame last saw it. A plain value: the
// frame fills one a few times a second and hands it over by value, so the
// server's threads never reach into the game.

#include <array>
#include <cstdint>
#include <string>

namespace kelvane {

struct OperatorLinkStatus {
    bool connected = false;
    bool playback = false;            // a recorded data file, not a host
    std::string peer;                 // "127.0.0.1:5510", "COM3", a file name; empty: none
    std::string generation;           // "current", "legacy" or empty when unknown
    double lastDataAgeSeconds = -1.0; // since the last message from the host; negative: none yet
    std::uint32_t drops = 0;          // the link went down while it was up
    std::uint32_t reconnections = 0;  // it came back after a drop
};

// One host channel as the bars show it; 0..1, negative before anything came.
struct OperatorChannel {
    const char* name = "";
    float value = -1.0f;
    float threshold = -1.0f;
    bool shown = false; // one of the three bars on the trainee's screen
};

struct OperatorRoundStatus {
    std::string state;              // the round state's name ("Racing", "Results", ...)
    std::uint32_t number = 0;       // rounds begun in this run, the current one included
    double timeLeftSeconds = -1.0;  // negative: no race runs
    std::uint32_t score = 0;        // the current round's points
    std::uint32_t points = 0;       // reward ticks since the start
};

struct OperatorFrameStatus {
    double fps = 0.0;
    double delayMedianMs = -1.0; // from a value's arrival to the frame that shows it; negative: none measured
    double delayP99Ms = -1.0;
};

// Host channels 0..3: the purple side channel, the target in blue mode, the
// target in green mode, the yellow side channel.
constexpr int kOperatorChannels = 4;

struct OperatorSnapshot {
    OperatorLinkStatus link;
    std::array<OperatorChannel, kOperatorChannels> channels{};
    OperatorRoundStatus round;
    OperatorFrameStatus frame;
    std::string course;
    std::string quality;
};

} // namespace kelvane
