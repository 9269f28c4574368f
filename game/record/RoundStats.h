#pragma once
// What one round's frames add up to for its row of rounds.csv: each
// channel's share of time above its threshold and mean value, the frame
// rate, the feedback delay, the link's drops and gaps.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kelvane::record {

// The three channels the game shows: the trainee's target and the two side
// channels (host channels 0 and 3).
inline constexpr int kChannels = 3;
inline constexpr const char* kChannelNames[kChannels] = {"target", "purple", "yellow"};

struct ChannelReading {
    float value = -1.f;  // 0..1; negative: nothing has arrived yet
    float threshold = -1.f;
};

struct FrameSample {
    double time = 0.0;          // seconds since the session started
    float frameSeconds = 0.f;   // since the frame before
    ChannelReading channels[kChannels];
    bool freshValues = false;   // a value arrived for this frame
    float delayMs = -1.f;       // arrival to this frame's picture; negative: none measured
};

struct ChannelSummary {
    std::optional<double> aboveShare;  // of the time with a value and a threshold
    std::optional<double> mean;
};

struct RoundSummary {
    ChannelSummary channels[kChannels];
    std::optional<double> fpsMedian;
    std::optional<double> fpsSlowest1;  // the frame rate that the slowest 1 % of frames fall below
    std::optional<double> delayMedianMs;
    std::optional<double> delayP99Ms;
    double longestGap = 0.0;  // seconds without a new value
};

class RoundStats {
public:
    void start(double time);
    void frame(const FrameSample& sample);
    // The round's end: a gap still open counts up to `time`.
    RoundSummary finish(double time);

private:
    struct Channel {
        double known = 0.0;  // seconds with a value and a threshold
        double above = 0.0;
        double valueTime = 0.0;  // value x seconds
    };
    Channel channels_[kChannels];
    std::vector<float> frameSeconds_;
    std::vector<float> delays_;
    double lastFresh_ = 0.0;
    double longestGap_ = 0.0;
};

// The value below which `fraction` of `values` lie (nearest rank); none for no values.
std::optional<double> quantile(std::vector<float> values, double fraction);

} // namespace kelvane::record
