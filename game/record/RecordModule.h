#pragma once
// The session record as a course module: it hears the round's start, end
// and abandonment, reads the feeder's values, rewards, link and source each
// frame, and hands all of it to a SessionRecord. Engine-free: the shell
// gives it the renderer and screen as words and numbers, the race's counts
// as a function.

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/core/CourseModule.h"
#include "game/core/Messages.h"
#include "game/feedback/FeedbackDisplay.h"
#include "game/record/SessionRecord.h"

namespace kelvane {

class NumberFeeder;
class SettingsFile;
struct Round;

namespace record {

// Nitro boosts and jumps of the trainee's boat since the game started.
struct RaceCounts {
    unsigned boosts = 0;
    unsigned jumps = 0;
};

struct RecordSetup {
    std::string root;  // the records folder (recordsRoot)
    SessionInfo info;  // the session's header; host and protocol are the feeder's
    std::function<RaceCounts()> raceCounts;
    // Signal number the game is quitting on, 0 for none (read at the end).
    std::function<int()> quitSignal;
    std::function<std::chrono::steady_clock::time_point()> clock = std::chrono::steady_clock::now;
    std::function<WallClock::time_point()> wallClock = WallClock::now;
    // Where a stopped record says so in a status line (none: the log alone).
    kelvane::MessageBoard* messages = nullptr;
};

// Every key of game.cfg as the game reads it now (the host's launch words
// included), in the table's order: the settings in force for session.json.
std::vector<std::pair<std::string, std::string>> settingsInForce(const SettingsFile& cfg);

class RecordModule : public CourseModule, public HostEventListener {
public:
    // Starts the session; a record that cannot start says so once (log and
    // status line) and the module does nothing more. `feeder` (may be null)
    // is read until the end of run, which comes after it has gone.
    RecordModule(NumberFeeder* feeder, RecordSetup setup);

    const char* name() const override { return "record"; }
    void build(const CourseBuild& build) override;
    void afterLoad() override;
    void roundStarted() override;
    void roundEnded(const kelvane::RoundResult& result, const kelvane::FrameTime& time) override;
    void courseAbandoned() override;
    void simulate(const FrameTime& time) override;
    // After the frame took its newest values: the numbers the bars show in
    // this picture are sampled here.
    void simulateFeedback(const FrameTime& time, const Round& round) override;
    void endOfRun() override;

    // The host's events.
    void colourModeChanged(int mode) override { colourChanged(mode); }
    void colourChanged(int mode);
    void resultsTitle(const std::string& title) override;
    void hostQuit() override { hostQuit_ = true; }
    void linkChanged(bool up) override;
    // The M key: "mark" with the mark's number.
    void mark();
    // A step of the frame budget, as its log line says it.
    void frameBudget(const std::string& step);

    const SessionRecord& record() const { return record_; }

private:
    double now() const;
    // What changed at the feeder since the last look: rewards, the link, the source.
    void catchUp(double time);
    void reportFailure();

    NumberFeeder* feeder_;
    RecordSetup setup_;
    SessionRecord record_;
    std::chrono::steady_clock::time_point start_;
    std::string course_;       // written on the loader thread, read after it joined
    std::string loadedCourse_;
    int roundNumber_ = 0;
    int marks_ = 0;
    RaceCounts atRoundStart_;
    std::uint32_t rewards_ = 0;
    bool linkSeen_ = false;
    bool demo_ = false;
    bool hostQuit_ = false;
    std::chrono::steady_clock::time_point arrival_{};
    float frameSeconds_ = 0.f;
    std::string failure_;      // shown as a status line for a while
    std::chrono::duration<float> failureShown_{};
};

} // namespace record
} // namespace kelvane
