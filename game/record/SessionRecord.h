#pragma once
// The written record of one session, from the game's start to its quit:
// rounds.csv (a row per finished round), a BIDS behavioural dataset (the
// events, and the per-frame values when asked for) that lines up with the
// host's EEG file, and session.json (what ran, and how it ended).
//
// Plain calls in, files out; no engine. Every call takes the time in seconds
// since the session started, from one steady clock, never decreasing. All
// writing goes through a RecordWriter thread: no call waits for the disk.
// When writing fails (a full or read-only disk) the record stops and
// `takeFailure` says why, once; the game goes on without it.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/record/RecordText.h"
#include "game/record/RoundStats.h"

namespace kelvane::record {

class RecordWriter;

struct SessionInfo {
    std::string version;
    std::vector<std::pair<std::string, std::string>> settings;  // in force, launch words included
    std::string hostAddress;  // "127.0.0.1:5510", "COM3", or the playback file
    std::string protocol;     // "current", "legacy" or "playback"
    std::string renderer;
    int screenWidth = 0;
    int screenHeight = 0;
    bool demo = false;        // a demonstration recording, no trainee
    bool values = false;      // the per-frame samples too (records_values)
};

struct RoundBegin {
    int number = 0;  // 1 for the session's first round
    std::string course;
};

struct RoundResult {
    std::uint32_t score = 0;   // as the results screen shows them
    std::uint32_t points = 0;
    double average = 0.0;
    std::uint32_t nitroBoosts = 0;
    std::uint32_t jumps = 0;
};

enum class SessionEnd { Quit, HostQuit, Signal };

struct RecordOptions {
    // A pause this long between two calls during a round is a frame-rate
    // drop: a freeze the trainee sees even on a slow machine, whose every
    // frame takes a tenth of a second (the round's row has the rates).
    double dropSeconds = 0.25;
    std::size_t queueCapacity = 16384;
};

class SessionRecord {
public:
    explicit SessionRecord(RecordOptions options = {});
    ~SessionRecord();
    SessionRecord(const SessionRecord&) = delete;
    SessionRecord& operator=(const SessionRecord&) = delete;

    // A new session folder under `root`, which is made when missing; notes
    // the earlier sessions there whose game died. False when nothing can be
    // written (`takeFailure` says why).
    bool start(const std::string& root, const SessionInfo& info, WallClock::time_point wallStart);
    // A session is being written.
    bool running() const;
    const std::string& folder() const { return folder_; }
    // The earlier sessions this start found unfinished.
    const std::vector<std::string>& unfinishedBefore() const { return unfinished_; }

    void roundStarted(double time, const RoundBegin& round);
    void roundEnded(double time, const RoundResult& result);
    // A race given up for a new course: no row, an event.
    void roundAbandoned(double time);
    void frame(const FrameSample& sample);
    void rewardTicks(double time, unsigned count);
    void colourChanged(double time, int mode);
    void courseLoaded(double time, const std::string& course);
    // A lost link puts up a message that holds the course frames: until it
    // is back, no pause between calls is a frame-rate drop.
    void linkLost(double time);
    void linkBack(double time);
    // The host now speaks `protocol` from `address`.
    void hostChanged(double time, const std::string& address, const std::string& protocol);
    // The trainee's name, from the host's results title; kept to BIDS' characters.
    void subjectNamed(double time, const std::string& name);
    // A recorded data file plays from now on: the session is a demonstration.
    void demoStarted(double time);
    // A moment marked at the game (its M key); `text` is its number.
    void mark(double time, const std::string& text);
    // The frame budget changed how the picture is made (never what it
    // shows); `step` says to what, and the frame time behind it.
    void frameBudget(double time, const std::string& step);
    // Writes the end and waits for the writer.
    void end(double time, SessionEnd how);

    // Why the record stopped, once; empty otherwise (and after the first call).
    std::string takeFailure();

private:
    void note(double time);
    void event(double onset, double duration, const char* type, const std::string& value);
    void writeSessionJson(double time, const char* howEnded);
    void writeParticipants();
    std::string bidsBase() const;  // sub-X/ses-Y/beh/sub-X_ses-Y_task-neurofeedback
    void openBidsFiles();
    bool checkWriter();

    RecordOptions options_;
    std::unique_ptr<RecordWriter> writer_;
    SessionInfo info_;
    WallClock::time_point wallStart_{};
    std::string folder_;
    std::string session_;    // the folder's name
    std::string sesLabel_;   // the same as a BIDS label
    std::string subject_ = "unknown";
    std::vector<std::string> unfinished_;
    std::string failure_;
    bool failureTaken_ = false;
    bool ended_ = false;

    int roundsFile_ = -1;
    int eventsFile_ = -1;
    int samplesFile_ = -1;

    double lastTime_ = 0.0;
    bool inRound_ = false;
    bool linkDown_ = false;
    RoundBegin round_;
    double roundStart_ = 0.0;
    RoundStats stats_;
    unsigned roundRewards_ = 0;
    unsigned roundDrops_ = 0;
    unsigned roundReconnects_ = 0;
    int roundsFinished_ = 0;
    float lastThreshold_[kChannels] = {-1.f, -1.f, -1.f};
};

// The columns of rounds.csv, in order.
extern const char* const kRoundColumns[];
extern const int kRoundColumnCount;

} // namespace kelvane::record
