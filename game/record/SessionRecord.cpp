/*
 * Keeps the record of one session: a line per event, a line per frame where values are wanted, a
 * row per finished round and a JSON summary that is rewritten as things change. start makes the
 * folder and the writer; before it, after end, or once writing has failed, running() is false and
 * the reporting methods do nothing. They take seconds since the session started, and nearly all
 * pass them to note, which looks for stalled frames, before they add a line through event. Between
 * roundStarted and roundEnded, stats_ and the round counters gather what the row needs. The file
 * work after start is queued in writer_, and end waits for it.
 */
#include "game/record/SessionRecord.h"

#include "game/record/RecordFolder.h"
#include "game/record/RecordWriter.h"

#include <cmath>
#include <optional>
#include <sys/stat.h>

namespace kelvane::record {

// The order is a contract with roundEnded, which fills its fields by position: 11 about the round,
// 2 for each of the 3 channels, then 7 about link, frame rate and delay, 24 in all.
const char* const kRoundColumns[] = {
    "round", "course", "start", "start_s", "duration_s", "score", "points", "average", "reward_ticks",
    "nitro_boosts", "jumps", "target_above_share", "target_mean", "purple_above_share", "purple_mean",
    "yellow_above_share", "yellow_mean", "link_drops", "reconnections", "longest_gap_s", "fps_median",
    "fps_slowest_1pct", "delay_median_ms", "delay_p99_ms"};
const int kRoundColumnCount = static_cast<int>(sizeof kRoundColumns / sizeof kRoundColumns[0]);

namespace {

// start spells the same word out in the names of the two task- JSON files. BIDS matches such files
// to the data by task, so they must change together.
constexpr const char* kTask = "neurofeedback";

// Wall times come from the one start time plus session seconds, so a clock set during the session
// does not shift them against each other. The seconds are rounded to whole microseconds, since a
// time point of the system clock takes no fractional count: 1.25 becomes 1250000.
WallClock::time_point wallAt(WallClock::time_point start, double seconds)
{
    return start + std::chrono::round<std::chrono::microseconds>(std::chrono::duration<double>(seconds));
}

// A missing number is an empty field in rounds.csv, whereas the TSV files write "n/a".
std::string optionalNumber(const std::optional<double>& v, int decimals)
{
    return v ? decimal(*v, decimals) : std::string();
}

// The words go both into the session_end event and into session.json, and kEventsJson lists them
// for readers. The last return covers a value outside the enum.
const char* howEndedWord(SessionEnd how)
{
    switch (how) {
    case SessionEnd::Quit: return "quit";
    case SessionEnd::HostQuit: return "host quit";
    case SessionEnd::Signal: return "signal";
    }
    return "quit";
}

// Every type passed to event has its entry under Levels, spelled the same; a new event type needs
// one here too.
const char* const kEventsJson = R"({
  "onset": {
    "Description": "Seconds since the session started (the game's start), on the game's steady clock.",
    "Units": "s"
  },
  "duration": {
    "Description": "Seconds the event lasted; 0 for a moment.",
    "Units": "s"
  },
  "trial_type": {
    "Description": "What happened.",
    "Levels": {
      "session_start": "The game started; value: the game's version.",
      "round_start": "The host started a round; value: the round's number.",
      "round_end": "The round ended and its results were shown; value: the round's score.",
      "round_abandoned": "The race was given up for a new course; value: the round's number.",
      "reward": "Reward ticks from the host; value: how many arrived together.",
      "threshold_target": "The target channel's threshold changed; value: the new threshold (0..1).",
      "threshold_purple": "Host channel 0's threshold changed; value: the new threshold (0..1).",
      "threshold_yellow": "Host channel 3's threshold changed; value: the new threshold (0..1).",
      "colour_change": "The target colour changed; value: green or blue.",
      "course_load": "A course was loaded; value: its name.",
      "link_lost": "The link to the host went down.",
      "link_back": "The link to the host came back.",
      "host": "The host's address and protocol generation; value: both.",
      "frame_rate_drop": "No frame was drawn for a quarter of a second or more during a round (the event's duration); value: milliseconds.",
      "subject": "The host named the trainee; value: the name as a label.",
      "demo_start": "A recorded data file plays in place of a host from here on; value: the file.",
      "mark": "A moment marked at the game (its M key); value: the mark's number in the session.",
      "frame_budget": "The game changed how it draws its picture to hold its frame rate (never what the picture shows); value: to what, and the frame and cap times behind it.",
      "session_end": "The session ended; value: how (quit, host quit, signal)."
    }
  },
  "value": {
    "Description": "The event's value, as each trial_type says."
  }
}
)";

// The keys are the nine column names that openBidsFiles writes as the header of the samples file,
// and must stay equal to them.
const char* const kSamplesJson = R"({
  "onset": {"Description": "Seconds since the session started.", "Units": "s"},
  "frame_s": {"Description": "Seconds since the frame before.", "Units": "s"},
  "target_value": {"Description": "The target channel's value as the bar showed it (0..1)."},
  "target_threshold": {"Description": "The target channel's threshold (0..1)."},
  "purple_value": {"Description": "Host channel 0's value (0..1)."},
  "purple_threshold": {"Description": "Host channel 0's threshold (0..1)."},
  "yellow_value": {"Description": "Host channel 3's value (0..1)."},
  "yellow_threshold": {"Description": "Host channel 3's threshold (0..1)."},
  "delay_ms": {"Description": "From the newest value's arrival to this frame.", "Units": "ms"}
}
)";

// A negative reading means that nothing has arrived, so it must not show up as a number: -1 gives
// "n/a", 0.5 gives "0.5000".
std::string reading(float v) { return v < 0.f ? std::string("n/a") : decimal(v, 4); }

} // namespace

SessionRecord::SessionRecord(RecordOptions options) : options_(options) {}

SessionRecord::~SessionRecord() = default;

// The gate for the reporting methods. writer_ is still null when start was not called or could not
// make the folder, so they may be called then without harm to the game.
bool SessionRecord::running() const { return writer_ && !writer_->failed() && !ended_; }

// Sets up the folder, the writer and the files that describe the session, then writes the first
// events. On false there is no writer, and takeFailure gives the reason.
bool SessionRecord::start(const std::string& root, const SessionInfo& info, WallClock::time_point wallStart)
{
    info_ = info;
    wallStart_ = wallStart;
    // Done before this session's own folder exists, so that the search cannot come upon it.
    unfinished_ = noteUnfinishedSessions(root, wallStart);
    SessionFolder folder;
    std::string error;
    if (!makeSessionFolder(root, wallStart, folder, error)) {
        failure_ = error;
        return false;
    }
    folder_ = folder.path;
    session_ = folder.name;
    // A BIDS label holds letters and digits only, so a name such as 2026-12-31T10-15-02 becomes
    // 20261231T101502.
    sesLabel_ = bidsLabel(session_);
    writer_ = std::make_unique<RecordWriter>(folder_, options_.queueCapacity);

    // Written at once with no end time, so that a game killed later still leaves a summary; each
    // later call replaces it.
    writeSessionJson(0.0, kRunning);
    writer_->replace("dataset_description.json",
                     "{\n  \"Name\": " + jsonString("Kelvane session " + session_) +
                         ",\n  \"BIDSVersion\": \"1.8.0\",\n  \"DatasetType\": \"raw\",\n"
                         "  \"GeneratedBy\": [{\"Name\": \"Kelvane\", \"Version\": " + jsonString(info.version) +
                         "}]\n}\n");
    writer_->replace("README", "The behavioural side of one Kelvane neurofeedback session (" + session_ +
                                   "): what the trainee saw and when.\nrounds.csv and session.json beside it are "
                                   "the game's own summary.\n");
    // These files are not part of BIDS, and a validator would object to them; *.new covers the
    // temporaries that replace puts beside its targets.
    writer_->replace(".bidsignore", "rounds.csv\nsession.json\nreport.html\n*.new\n");
    writeParticipants();
    writer_->replace("task-neurofeedback_events.json", kEventsJson);
    if (info_.values) writer_->replace("task-neurofeedback_beh.json", kSamplesJson);
    openBidsFiles();

    roundsFile_ = writer_->open("rounds.csv");
    std::string header;
    for (int i = 0; i < kRoundColumnCount; ++i) header += (i ? "," : "") + std::string(kRoundColumns[i]);
    // CSV lines end in CR LF as RFC 4180 has it, the TSV lines in a plain line feed.
    writer_->append(roundsFile_, header + "\r\n");
    // event writes to eventsFile_, so this has to come after openBidsFiles.
    event(0.0, 0.0, "session_start", info.version);
    if (!info.hostAddress.empty()) event(0.0, 0.0, "host", info.hostAddress + " " + info.protocol);
    return true;
}

// Path and name stem of the BIDS files, without suffix. Subject ab12 and session label S give
// sub-ab12/ses-S/beh/sub-ab12_ses-S_task-neurofeedback. It reads subject_ afresh at each call,
// which subjectNamed uses to get the old and the new stem.
std::string SessionRecord::bidsBase() const
{
    const std::string sub = "sub-" + subject_, ses = "ses-" + sesLabel_;
    return sub + "/" + ses + "/beh/" + sub + "_" + ses + "_task-" + kTask;
}

// Makes the folders directly, on the caller's thread, before the Open jobs are queued; without
// them the writer's open would fail and stop all writing.
void SessionRecord::openBidsFiles()
{
    const std::string sub = "sub-" + subject_;
    // The writer makes no folders: three small mkdirs here, at the start only.
    std::string path = folder_ + "/" + sub;
    ::mkdir(path.c_str(), 0755);
    path += "/ses-" + sesLabel_;
    ::mkdir(path.c_str(), 0755);
    path += "/beh";
    ::mkdir(path.c_str(), 0755);
    eventsFile_ = writer_->open(bidsBase() + "_events.tsv");
    writer_->append(eventsFile_, "onset\tduration\ttrial_type\tvalue\n");
    // Without values no samples file is opened, and frame and subjectNamed take a negative
    // samplesFile_ to mean just that.
    if (info_.values) {
        samplesFile_ = writer_->open(bidsBase() + "_beh.tsv");
        writer_->append(samplesFile_, "onset\tframe_s\ttarget_value\ttarget_threshold\tpurple_value\t"
                                      "purple_threshold\tyellow_value\tyellow_threshold\tdelay_ms\n");
    }
}

// The table has a single row, so a new name replaces the whole file instead of adding a line.
void SessionRecord::writeParticipants()
{
    writer_->replace("participants.tsv", "participant_id\nsub-" + subject_ + "\n");
}

// Builds the whole summary from the members and queues it as one replacement, so the members must
// be up to date before the call. `time` is the session's length so far, and howEnded is kRunning
// until the end.
void SessionRecord::writeSessionJson(double time, const char* howEnded)
{
    std::string s = "{\n";
    s += "  \"game\": \"Kelvane\",\n";
    s += "  \"version\": " + jsonString(info_.version) + ",\n";
    s += "  \"session\": " + jsonString(session_) + ",\n";
    s += "  \"demo\": " + std::string(info_.demo ? "true" : "false") + ",\n";
    s += "  \"subject\": " + jsonString(subject_) + ",\n";
    s += "  \"start\": " + jsonString(isoTime(wallStart_)) + ",\n";
    // Compared as text, not by pointer. While the session runs, "end" is null and "duration_s"
    // tells how far the record had come.
    const bool over = howEnded != std::string(kRunning);
    s += "  \"end\": " +
         (over ? jsonString(isoTime(wallAt(wallStart_, time))) : std::string("null")) +
         ",\n";
    s += "  \"duration_s\": " + decimal(time, 3) + ",\n";
    s += std::string("  \"how_ended\": ") + jsonString(howEnded) + ",\n";
    s += "  \"rounds\": " + std::to_string(roundsFinished_) + ",\n";
    s += "  \"host\": {\"address\": " + jsonString(info_.hostAddress) + ", \"protocol\": " +
         jsonString(info_.protocol) + "},\n";
    s += "  \"renderer\": " + jsonString(info_.renderer) + ",\n";
    s += "  \"screen\": {\"width\": " + std::to_string(info_.screenWidth) + ", \"height\": " +
         std::to_string(info_.screenHeight) + "},\n";
    s += "  \"settings\": {";
    for (std::size_t i = 0; i < info_.settings.size(); ++i)
        s += (i ? ", " : "") + jsonString(info_.settings[i].first) + ": " + jsonString(info_.settings[i].second);
    s += "},\n";
    s += "  \"unfinished_before\": [";
    for (std::size_t i = 0; i < unfinished_.size(); ++i) s += (i ? ", " : "") + jsonString(unfinished_[i]);
    s += "],\n";
    // The writer's count at this moment, with skipped syncs in it; lines dropped later appear in
    // the next rewrite.
    s += "  \"lines_lost\": " + std::to_string(writer_->dropped()) + "\n";
    s += "}\n";
    writer_->replace("session.json", s);
}

// Called with the time of each report before the state changes, so a gap is judged by the state it
// happened in. With dropSeconds at 0.25, a last call at 10.0 and this one at 10.4 give an event at
// 10.0 that lasts 0.4 s, with value 400.
void SessionRecord::note(double time)
{
    // Between two calls of a round nothing was drawn: the frame stalled.
    // While the link is down its message holds the course frames instead.
    if (inRound_ && !linkDown_ && time - lastTime_ > options_.dropSeconds)
        event(lastTime_, time - lastTime_, "frame_rate_drop", decimal((time - lastTime_) * 1000.0, 0));
    // Moves only forward, so a report with an earlier time cannot make the next gap look longer.
    if (time > lastTime_) lastTime_ = time;
}

// Adds one line to the events file. The value goes through tsvField, so an empty one, as from
// linkLost, reads "n/a"; the type is written as it is and must hold no tab. It leaves lastTime_
// alone, because note itself calls it.
void SessionRecord::event(double onset, double duration, const char* type, const std::string& value)
{
    if (!running()) return;
    writer_->append(eventsFile_, decimal(onset, 4) + "\t" + decimal(duration, 4) + "\t" + type + "\t" +
                                     tsvField(value) + "\n");
}

// note runs before inRound_ is set, so the wait before a round is not taken for a stall unless
// another round was still open. The counters and stats_ start from zero here, which also discards
// what an abandoned round left behind.
void SessionRecord::roundStarted(double time, const RoundBegin& round)
{
    if (!running()) return;
    note(time);
    inRound_ = true;
    round_ = round;
    roundStart_ = time;
    stats_.start(time);
    roundRewards_ = roundDrops_ = roundReconnects_ = 0;
    event(time, 0.0, "round_start", std::to_string(round.number));
}

// The round gets an event but no row in rounds.csv and does not count as finished. Calls outside a
// round are ignored.
void SessionRecord::roundAbandoned(double time)
{
    if (!running() || !inRound_) return;
    note(time);
    inRound_ = false;
    event(time, 0.0, "round_abandoned", std::to_string(round_.number));
}

// Closes the round: event, row, then summary. Without an open round it does nothing, so a second
// call cannot write a second row.
void SessionRecord::roundEnded(double time, const RoundResult& r)
{
    if (!running() || !inRound_) return;
    // Still inside the round here, so a stall just before its end is recorded.
    note(time);
    inRound_ = false;
    ++roundsFinished_;
    event(time, 0.0, "round_end", std::to_string(r.score));
    const RoundSummary sum = stats_.finish(time);
    const double startSeconds = roundStart_;
    const auto startWall = wallAt(wallStart_, startSeconds);
    // The fields follow kRoundColumns one by one. Only the course is free text, so only it needs
    // quoting.
    std::vector<std::string> f = {std::to_string(round_.number), csvField(round_.course),
                                  isoTime(startWall), decimal(startSeconds, 3), decimal(time - roundStart_, 3),
                                  std::to_string(r.score), std::to_string(r.points), decimal(r.average, 4),
                                  std::to_string(roundRewards_), std::to_string(r.nitroBoosts),
                                  std::to_string(r.jumps)};
    // Share first, then mean, for target, purple and yellow, as the columns have them.
    for (const ChannelSummary& c : sum.channels) {
        f.push_back(optionalNumber(c.aboveShare, 4));
        f.push_back(optionalNumber(c.mean, 4));
    }
    f.push_back(std::to_string(roundDrops_));
    f.push_back(std::to_string(roundReconnects_));
    f.push_back(decimal(sum.longestGap, 3));
    f.push_back(optionalNumber(sum.fpsMedian, 1));
    f.push_back(optionalNumber(sum.fpsSlowest1, 1));
    f.push_back(optionalNumber(sum.delayMedianMs, 2));
    f.push_back(optionalNumber(sum.delayP99Ms, 2));
    std::string row;
    for (std::size_t i = 0; i < f.size(); ++i) row += (i ? "," : "") + f[i];
    writer_->append(roundsFile_, row + "\r\n");
    // Finished rounds are few, so each one's row is sent through to the disk, where it outlives a
    // power cut.
    writer_->sync(roundsFile_);
    // After the increment above, so that "rounds" includes this one.
    writeSessionJson(time, kRunning);
}

// Takes every drawn frame, in a round or not: threshold changes and samples are written in both
// cases, while stats_ counts only frames of a round.
void SessionRecord::frame(const FrameSample& s)
{
    if (!running()) return;
    note(s.time);
    static const char* const kThresholdTypes[kChannels] = {"threshold_target", "threshold_purple",
                                                           "threshold_yellow"};
    for (int c = 0; c < kChannels; ++c) {
        const float t = s.channels[c].threshold;
        // An unknown threshold is skipped without being stored, so one that goes away and returns
        // unchanged gives no event. The tolerance ignores float noise: 0.5 to 0.55 is a change, a
        // difference under a millionth is not.
        if (t < 0.f || std::fabs(t - lastThreshold_[c]) < 1e-6f) continue;
        lastThreshold_[c] = t;
        event(s.time, 0.0, kThresholdTypes[c], decimal(t, 4));
    }
    if (inRound_) stats_.frame(s);
    if (samplesFile_ < 0) return;
    std::string line = decimal(s.time, 4) + "\t" + decimal(s.frameSeconds, 4);
    // Value and threshold side by side for each channel, in the order of the header.
    for (const ChannelReading& r : s.channels) line += "\t" + reading(r.value) + "\t" + reading(r.threshold);
    line += "\t" + (s.delayMs < 0.f ? std::string("n/a") : decimal(s.delayMs, 2)) + "\n";
    writer_->append(samplesFile_, std::move(line));
}

// Ticks outside a round still get their event but are not added to the next round's count. A count
// of zero leaves no trace.
void SessionRecord::rewardTicks(double time, unsigned count)
{
    if (!running() || count == 0) return;
    note(time);
    if (inRound_) roundRewards_ += count;
    event(time, 0.0, "reward", std::to_string(count));
}

// Mode 1 is blue; any other number is written as green.
void SessionRecord::colourChanged(double time, int mode)
{
    if (!running()) return;
    note(time);
    event(time, 0.0, "colour_change", mode == 1 ? "blue" : "green");
}

// Moves lastTime_ on by itself instead of calling note, which during a round would report the
// seconds of loading as a frame_rate_drop.
void SessionRecord::courseLoaded(double time, const std::string& course)
{
    if (!running()) return;
    // A load holds the main loop for seconds: not a stall of a round.
    lastTime_ = time > lastTime_ ? time : lastTime_;
    event(time, 0.0, "course_load", course);
}

void SessionRecord::linkLost(double time)
{
    if (!running()) return;
    // Before linkDown_ is set, so a stall that led up to the loss still counts.
    note(time);
    if (inRound_) ++roundDrops_;
    linkDown_ = true;
    event(time, 0.0, "link_lost", "");
}

void SessionRecord::linkBack(double time)
{
    if (!running()) return;
    // Before linkDown_ is cleared, so the time without a link is not reported as a stall.
    note(time);
    if (inRound_) ++roundReconnects_;
    linkDown_ = false;
    event(time, 0.0, "link_back", "");
}

// Repeating the same address and protocol does nothing, so it can be called freely; a change in
// either writes an event with both and updates session.json.
void SessionRecord::hostChanged(double time, const std::string& address, const std::string& protocol)
{
    if (!running() || (address == info_.hostAddress && protocol == info_.protocol)) return;
    note(time);
    info_.hostAddress = address;
    info_.protocol = protocol;
    event(time, 0.0, "host", address + " " + protocol);
    writeSessionJson(time, kRunning);
}

// Moves the record from the old label to the new one while its files are open; the writer's
// handles stay good, so lines go on into the renamed files. Labels are compared, not names: "A-1"
// and "A1" both give A1, and the second changes nothing.
void SessionRecord::subjectNamed(double time, const std::string& name)
{
    if (!running()) return;
    const std::string label = bidsLabel(name);
    if (label == subject_) return;
    note(time);
    // The files follow the name: first the files, then their folder.
    const std::string oldBase = bidsBase();
    const std::string oldSub = "sub-" + subject_;
    subject_ = label;
    const std::string newBase = bidsBase();
    const std::string beh = oldSub + "/ses-" + sesLabel_ + "/beh/";
    // Only the file name, since the files are first renamed inside the old folder:
    // sub-old/ses-S/beh/sub-old_... becomes sub-old/ses-S/beh/sub-new_..., and then sub-old
    // becomes sub-new.
    const std::string newName = newBase.substr(newBase.rfind('/') + 1);
    writer_->rename(oldBase + "_events.tsv", beh + newName + "_events.tsv");
    if (samplesFile_ >= 0) writer_->rename(oldBase + "_beh.tsv", beh + newName + "_beh.tsv");
    // Last, because the two renames above use paths through the old folder, and the queue keeps
    // this order.
    writer_->rename(oldSub, "sub-" + subject_);
    writeParticipants();
    event(time, 0.0, "subject", label);
    writeSessionJson(time, kRunning);
}

// The event's value is the host address as it stands, so a caller who wants the data file there
// gives it to start or hostChanged first. Each call writes an event, but session.json is rewritten
// only when the demo flag changes.
void SessionRecord::demoStarted(double time)
{
    if (!running()) return;
    note(time);
    event(time, 0.0, "demo_start", info_.hostAddress);
    if (info_.demo) return;
    info_.demo = true;
    writeSessionJson(time, kRunning);
}

// The text is the caller's: no count of marks is kept here.
void SessionRecord::mark(double time, const std::string& text)
{
    if (!running()) return;
    note(time);
    event(time, 0.0, "mark", text);
}

void SessionRecord::frameBudget(double time, const std::string& step)
{
    if (!running()) return;
    note(time);
    event(time, 0.0, "frame_budget", step);
}

// A round still open is closed without a row. A second call stops at running(), so the first
// ending stands.
void SessionRecord::end(double time, SessionEnd how)
{
    if (!running()) return;
    note(time);
    inRound_ = false;
    event(time, 0.0, "session_end", howEndedWord(how));
    writeSessionJson(time, howEndedWord(how));
    // Waits for everything queued above, so the files are complete on return; after a write error
    // it returns as well. ended_ is set only afterwards, because event would refuse the last line
    // otherwise.
    writer_->drain();
    ended_ = true;
}

// Gives the reason for a failure once and an empty text at all other times, so it can be asked
// again and again. A failure of start is already in failure_; otherwise the writer's is fetched.
std::string SessionRecord::takeFailure()
{
    if (failureTaken_) return {};
    if (failure_.empty() && writer_) failure_ = writer_->failure();
    if (failure_.empty()) return {};
    failureTaken_ = true;
    return failure_;
}

} // namespace kelvane::record
