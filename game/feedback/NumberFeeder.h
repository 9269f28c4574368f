#pragma once
// The game's one source of feedback numbers: the latest value and threshold
// of the three shown channels, the reward ticks and the nitro time limit.
// Once per frame `tick` pumps the source and hands everything to the HUD;
// the host's round commands go to the round's next step, its other news to
// the host event listeners. One per process; main thread only.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/core/Messages.h"
#include "game/core/Round.h"
#include "game/feedback/FeedbackDisplay.h"
#include "game/feedback/FeedbackSample.h"

namespace kelvane {

class SettingsFile;

// Where the feeder hands what it hears; each may be null (nothing goes there).
struct FeederOutputs {
    FeedbackDisplay* display = nullptr;     // the HUD
    RoundCommandQueue* commands = nullptr;  // the round's next step
    HostEventListener* events = nullptr;    // everything else the host says
};

// How the source is doing, for the operator page.
struct LinkHealth {
    bool connected = false;
    bool playback = false;
    std::string peer;           // "host:port", "COM3", or the playback file
    bool legacy = false;        // the generation the host's frames show
    bool heard = false;         // a message has arrived at all
    std::chrono::steady_clock::time_point lastArrival{};  // of the newest message taken
    std::uint32_t drops = 0;          // the connection went while it stood
    std::uint32_t reconnections = 0;  // a host was heard again after a drop
};

class NumberFeeder {
public:
    virtual ~NumberFeeder() = default;

    // (Re)opens the source: the host link or a recorded data file.
    virtual void connect() = 0;
    // A live host link is up.
    virtual bool isConnected() const = 0;
    // The source is a recorded data file.
    virtual bool isPlayingBack() const = 0;
    // The host's command-line words, applied to the settings in memory.
    virtual void applyLaunchArguments(const char* const* /*words*/, int /*count*/) {}
    // The game is ready for feedback (after the first course has loaded).
    virtual void start() {}
    // Moves everything that has arrived into the fields below.
    virtual void pump() = 0;
    // Moves the channel values and thresholds that have arrived into the
    // fields below, as far as they come before any other message (which
    // waits, with all after it, for the next pump); how many messages.
    virtual std::size_t pumpValues() = 0;
    // Takes the source's own news (a link that came or went) to the log and
    // the screen. Every frame, also while values are not fed; `tick` calls it too.
    virtual void service() {}
    // The digit keys' demonstration: plays `file` in place of what runs now.
    virtual void playDemo(const std::string& /*file*/) {}
    virtual LinkHealth linkHealth() const
    {
        LinkHealth h;
        h.connected = isConnected();
        h.playback = isPlayingBack();
        return h;
    }

    // Not owned; they outlive the feeder's use of them.
    void setOutputs(const FeederOutputs& outputs) { out_ = outputs; }

    // Where the numbers come from, as the session record names it: the
    // host's address and the generation its frames speak, or the file played.
    struct Source {
        std::string address;
        std::string protocol;  // "current", "legacy" or "playback"
    };
    virtual Source source() const { return {}; }
    // When the newest message taken had arrived on the link; live links only.
    virtual std::chrono::steady_clock::time_point lastArrival() const { return {}; }

    // The per-frame step. The frame time is not needed; it is kept so the
    // main loop's call reads like every other per-frame update. `racing`:
    // a round runs as the frame begins (reward ticks then fill the nitro
    // tank, unless a command in this pump ends the race).
    void tick(float frameSeconds, bool racing = false);
    // Later in the frame, right before the HUD draws the bars and feeds the
    // boats: the values and thresholds that came since `tick` go to the
    // bars too, so a value reaches the screen in the frame it arrived in.
    // The host's order holds: a value behind a command waits for the next tick.
    void takeNewestValues();

    FeedbackSample targetValue;
    FeedbackSample targetThreshold;
    FeedbackSample purpleValue;  // host channel 0
    FeedbackSample purpleThreshold;
    FeedbackSample yellowValue;  // host channel 3
    FeedbackSample yellowThreshold;
    std::uint32_t rewardCount = 0;  // reset only when a demo gives way to the host
    // Host channels 0..3 as they last arrived, 0..1 (negative: not yet), whatever
    // the colour mode shows: the operator page shows all four.
    std::array<float, 4> channelValue{-1.f, -1.f, -1.f, -1.f};
    std::array<float, 4> channelThresholdSeen{-1.f, -1.f, -1.f, -1.f};
    float nitroTimeLimit = 2.5f;    // seconds without reward before the nitro tank drains

    // The target colour: 0 green (initial), 1 blue. It chooses the host
    // channel that drives the trainee's boat; only a change is told to the
    // listeners.
    int colourMode() const { return colourMode_; }
    void setColourMode(int mode);

protected:
    // A host command for the round's next step.
    void submit(const RoundCommand& command);
    HostEventListener* events() const { return out_.events; }

private:
    void handToBars(FeedbackDisplay& display);

    FeederOutputs out_;
    bool raceEnded_ = false;  // a command since the last tick ended a race
    int colourMode_ = 0;
};

// Creates the concrete feeder over the game's settings `cfg` (which
// outlives it), applies the launch words to them, makes the first
// connection attempt. `words` are the command line after the program path;
// the feeder's messages go on `messages`.
std::unique_ptr<NumberFeeder> createNumberFeeder(const char* const* words, int count, SettingsFile& cfg,
                                                 MessageBoard& messages);
std::unique_ptr<NumberFeeder> createNumberFeeder(const std::vector<std::string>& words, SettingsFile& cfg,
                                                 MessageBoard& messages);

// The digit keys (after their round-state effect): with no live link up,
// (re)starts demo playback of "hovex_data.bin". The configured host is
// still tried meanwhile; when it answers, the demo gives way to it.
void startDemoPlayback(NumberFeeder& feeder);

} // namespace kelvane
