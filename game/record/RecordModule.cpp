/*
 * Translates course, round, host and frame events into calls on a SessionRecord, stamped in
 * seconds since construction on the steady clock. Course loads, round starts and ends,
 * abandonments and link changes first run catchUp, so rewards and source changes seen at the
 * feeder are recorded ahead of the event itself. Each frame, simulate looks for changes and
 * failures, and simulateFeedback samples the displayed values. Failures are collected by
 * reportFailure, which logs them and prepares a status line.
 */
#include "game/record/RecordModule.h"

#include "game/core/Log.h"
#include "game/core/Round.h"
#include "game/feedback/NumberFeeder.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

namespace kelvane::record {
namespace {

constexpr std::chrono::duration<float> kFailureShown(10.f);

// Without a slash, find_last_of returns npos and adding 1 wraps to 0, so the whole name is kept. A
// name such as ".irr" has its only dot in front and stays as it is.
std::string courseName(const std::string& terrain)
{
    // "level3.irr": the scene file's name without its folder and ending.
    std::string name = terrain.substr(terrain.find_last_of('/') + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

} // namespace

std::vector<std::pair<std::string, std::string>> settingsInForce(const SettingsFile& cfg)
{
    using namespace keys;
    auto flag = [&](const FlagKey& k) { return std::make_pair(std::string(k.name), k.read(cfg) ? "on" : "off"); };
    // Texts, and the words of a key with a word for each choice, as they stand.
    auto text = [&](const auto& k) { return std::make_pair(std::string(k.name), std::string(k.read(cfg))); };
    auto number = [&](const UnsignedKey& k) { return std::make_pair(std::string(k.name), std::to_string(k.read(cfg))); };
    // A choice left to its quality preset says so.
    auto choice = [&](const auto& k, int absent = -1) {
        // A negative index means no choice was made. quality is the preset itself and has nothing
        // to defer to, so it passes 1 as its absent value where water and foliage pass -1.
        const int i = k.read(cfg, absent);
        return std::make_pair(std::string(k.name), i < 0 ? std::string("preset") : std::string(k.words[i]));
    };
    return {text(renderSystem),   text(display),      text(displaySize),   number(windowWidth),
            number(windowHeight), flag(fsaa),         flag(sound),         number(fpsLimit),
            choice(quality, 1),      flag(wakes),        choice(water),       choice(foliage),
            number(roundDuration), text(eegSource),   text(hovexDatafile), flag(legacyCompat),
            number(commPort),     text(hostname),     number(port),        flag(records),
            text(recordsDir),     flag(recordsValues)};
}

RecordModule::RecordModule(NumberFeeder* feeder, RecordSetup setup) : feeder_(feeder), setup_(std::move(setup))
{
    // Set before anything else, since now() measures from it.
    start_ = setup_.clock();
    if (feeder_) {
        const NumberFeeder::Source source = feeder_->source();
        setup_.info.hostAddress = source.address;
        setup_.info.protocol = source.protocol;
        // Rewards counted before the session began form the baseline and are not recorded as
        // ticks.
        rewards_ = feeder_->rewardCount;
        demo_ = source.protocol == "playback";
        setup_.info.demo = demo_;
    }
    // The host's address, protocol and demo flag must be in setup_.info by now, because start
    // receives the header here.
    if (record_.start(setup_.root, setup_.info, setup_.wallClock())) {
        logPrint("Record: session %s.\n", record_.folder().c_str());
        for (const std::string& earlier : record_.unfinishedBefore())
            logPrint("Record: session %s had not ended; marked unfinished.\n", earlier.c_str());
    }
    reportFailure();
}

double RecordModule::now() const { return std::chrono::duration<double>(setup_.clock() - start_).count(); }

void RecordModule::reportFailure()
{
    const std::string why = record_.takeFailure();
    if (why.empty()) return;
    logPrint("Record: stopped, %s; the game goes on without a session record.\n", why.c_str());
    // The screen has room for the reason; the log has the file.
    const std::size_t colon = why.rfind(": ");
    // Keeps what follows the last ": ", so "records/x: Permission denied" is shown as "Permission
    // denied".
    failure_ = "Session record stopped: " + (colon == std::string::npos ? why : why.substr(colon + 2)) + ".";
    failureShown_ = {};
}

void RecordModule::catchUp(double time)
{
    if (!feeder_) return;
    // A demo that gives way to the host starts the count again.
    if (feeder_->rewardCount > rewards_) record_.rewardTicks(time, feeder_->rewardCount - rewards_);
    // Updated even when the count fell, so later rewards are measured from the new count: 5 to 8
    // gives three ticks, 8 to 0 gives none, and 0 to 1 gives one.
    rewards_ = feeder_->rewardCount;
    const NumberFeeder::Source source = feeder_->source();
    record_.hostChanged(time, source.address, source.protocol);
    // Recorded only on the change into playback. A run that begins in playback has demo_ set by
    // the constructor and carries the fact in its header.
    if (source.protocol == "playback" && !demo_) record_.demoStarted(time);
    demo_ = source.protocol == "playback";
}

void RecordModule::linkChanged(bool up)
{
    const double t = now();
    catchUp(t);
    // The first connection of the run is not a return.
    if (!up) record_.linkLost(t);
    else if (linkSeen_) record_.linkBack(t);
    // Updated after the test above, so the first "up" passes silently; a later "down" and "up"
    // give linkLost and linkBack.
    linkSeen_ = linkSeen_ || up;
}

// Runs on the loader thread, so it touches course_ alone. afterLoad copies the name to
// loadedCourse_, which the rounds use, once that thread has joined.
void RecordModule::build(const CourseBuild& build) { course_ = courseName(keys::terrain.read(build.course)); }

void RecordModule::afterLoad()
{
    const double t = now();
    catchUp(t);
    loadedCourse_ = course_;
    record_.courseLoaded(t, loadedCourse_);
}

void RecordModule::roundStarted()
{
    const double t = now();
    catchUp(t);
    // The counts run on from the start of the game, so this snapshot is what roundEnded subtracts:
    // 7 boosts now and 10 at the end make 3 for the round.
    if (setup_.raceCounts) atRoundStart_ = setup_.raceCounts();
    record_.roundStarted(t, {++roundNumber_, loadedCourse_});
    if (record_.running()) logPrint("Record: round %d started at %.3f s.\n", roundNumber_, t);
}

void RecordModule::roundEnded(const kelvane::RoundResult& result, const kelvane::FrameTime&)
{
    const double t = now();
    catchUp(t);
    // Inside this namespace the plain name means the record's own RoundResult, not the
    // kelvane::RoundResult passed in, hence the copy field by field.
    RoundResult r;
    r.score = result.score;
    r.points = result.points;
    r.average = result.averageScore;
    if (setup_.raceCounts) {
        const RaceCounts c = setup_.raceCounts();
        r.nitroBoosts = c.boosts - atRoundStart_.boosts;
        r.jumps = c.jumps - atRoundStart_.jumps;
    }
    record_.roundEnded(t, r);
    if (record_.running())
        logPrint("Record: round %d ended at %.3f s, score %u, points %u.\n", roundNumber_, t, r.score, r.points);
    reportFailure();
}

void RecordModule::courseAbandoned()
{
    const double t = now();
    catchUp(t);
    record_.roundAbandoned(t);
}

void RecordModule::simulate(const FrameTime& time)
{
    // Kept for the sample in simulateFeedback, which does not use its own FrameTime argument.
    frameSeconds_ = time.seconds;
    catchUp(now());
    reportFailure();
    // Shown for a while from the first frame that can show it, which is
    // the first round's when the record could not start at all.
    if (!failure_.empty()) {
        failureShown_ += std::chrono::duration<float>(time.seconds);
        // The line is added again on each frame until ten seconds of frame time have passed.
        // Without a message board the text is cleared on the first frame.
        if (failureShown_ <= kFailureShown && setup_.messages) setup_.messages->addStatusLine(failure_);
        else failure_.clear();
    }
}

void RecordModule::simulateFeedback(const FrameTime&, const Round&)
{
    if (!feeder_ || !record_.running()) return;
    // One reading serves both the sample's time and the delay below, so the two refer to the same
    // instant.
    const auto clock = setup_.clock();
    FrameSample s;
    s.time = std::chrono::duration<double>(clock - start_).count();
    s.frameSeconds = frameSeconds_;
    s.channels[0] = {feeder_->targetValue.last, feeder_->targetThreshold.last};
    s.channels[1] = {feeder_->purpleValue.last, feeder_->purpleThreshold.last};
    s.channels[2] = {feeder_->yellowValue.last, feeder_->yellowThreshold.last};
    const auto arrival = feeder_->lastArrival();
    // Values count as fresh only on the first frame after a new arrival; later frames repeat the
    // numbers without the flag. A zero time point means that nothing has arrived yet.
    if (arrival != arrival_ && arrival.time_since_epoch().count() != 0) {
        s.freshValues = true;
        s.delayMs = static_cast<float>(std::chrono::duration<double, std::milli>(clock - arrival).count());
        arrival_ = arrival;
    }
    // Playback hands over a record every frame and has no arrival times.
    if (demo_) s.freshValues = true;
    record_.frame(s);
}

void RecordModule::frameBudget(const std::string& step) { record_.frameBudget(now(), step); }

void RecordModule::mark()
{
    const double t = now();
    // The number goes up even when no record is running, so marks keep counting key presses.
    record_.mark(t, std::to_string(++marks_));
    if (record_.running()) logPrint("Record: mark %d at %.3f s.\n", marks_, t);
}

void RecordModule::colourChanged(int mode) { record_.colourChanged(now(), mode); }

void RecordModule::resultsTitle(const std::string& title)
{
    const std::string prefix = "Results for ";
    // rfind with position 0 is a starts-with test: "Results for S01" records "S01", while a title
    // without the prefix is recorded whole.
    record_.subjectNamed(now(), title.rfind(prefix, 0) == 0 ? title.substr(prefix.size()) : title);
}

void RecordModule::endOfRun()
{
    // The host has heard goodbye by now and its feeder is gone: nothing more is read from it.
    const double t = now();
    const int signal = setup_.quitSignal ? setup_.quitSignal() : 0;
    // Read before end(), which closes the session, so that the last log line appears only for a
    // session that was being recorded.
    const bool wasRunning = record_.running();
    // A signal outranks a quit from the host, which outranks an ordinary quit.
    record_.end(t, signal ? SessionEnd::Signal : hostQuit_ ? SessionEnd::HostQuit : SessionEnd::Quit);
    reportFailure();
    if (wasRunning) logPrint("Record: session ended at %.3f s.\n", t);
}

} // namespace kelvane::record
