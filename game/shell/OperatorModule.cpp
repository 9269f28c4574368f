/*
 * Feeds an operator's web page from the game's frame loop. A factory reads the settings, starts
 * the server and builds the module around it; course and round events then update a few fields,
 * and the call after each frame's drawing turns these, with the link's health and the round, into
 * snapshots and pictures for the server. Mark requests travel the other way, through an atomic
 * counter shared with the server's callback.
 */
#include "game/shell/OperatorModule.h"

#include "game/core/Log.h"
#include "game/feedback/FeedbackDisplay.h"
#include "game/feedback/NumberFeeder.h"
#include "settings/SettingsKeys.h"

namespace kelvane {
namespace {

const char* stateName(RoundState s)
{
    switch (s) {
    case RoundState::Start: return "Start";
    case RoundState::Logo: return "Logo";
    case RoundState::Racing: return "Racing";
    case RoundState::NewCourse: return "NewCourse";
    case RoundState::LoadCourse: return "LoadCourse";
    case RoundState::RoundStart: return "RoundStart";
    case RoundState::Results: return "Results";
    case RoundState::WaitForStart: return "WaitForStart";
    }
    return "";
}

// "terrain/meadow_lake.irr" names the course meadow_lake.
std::string courseName(const std::string& sceneFile)
{
    // Without a slash, npos + 1 wraps to 0 and the whole name is kept; without a dot, rfind's npos
    // keeps it to the end.
    std::string name = sceneFile.substr(sceneFile.find_last_of('/') + 1);
    return name.substr(0, name.rfind('.'));
}

double seconds(OperatorModule::Clock::duration d) { return std::chrono::duration<double>(d).count(); }

} // namespace

std::unique_ptr<OperatorModule> OperatorModule::create(const SettingsFile& cfg, const NumberFeeder* feeder,
                                                       const Round& round, irr::video::IVideoDriver* driver,
                                                       std::string quality, std::function<void()> mark)
{
    const std::uint32_t port = keys::operatorPort.read(cfg);
    if (port == 0) return nullptr;
    OperatorConfig config;
    config.port = port;
    config.bind = keys::operatorBind.read(cfg);
    config.token = keys::operatorToken.read(cfg);
    // The page's button is heard on a server thread; the mark itself is the main thread's.
    auto pending = mark ? std::make_shared<std::atomic<int>>(0) : nullptr;
    std::function<void()> ask;
    // The lambda holds its own share of the counter, so the count lives on whichever of server and
    // module goes first.
    if (pending) ask = [pending] { ++*pending; };
    auto server = std::make_unique<OperatorServer>(config, std::move(ask));
    std::string why;
    if (!server->start(why)) {
        logPrint("Operator: not started: %s\n", why.c_str());
        return nullptr;
    }
    // An IPv6 address has colons of its own, so it is bracketed to keep the port apart. The log
    // tells only that there is a token, not what it is.
    logPrint("Operator: page at http://%s:%u/%s\n", config.bind.find(':') != std::string::npos
                                                         ? ("[" + config.bind + "]").c_str()
                                                         : config.bind.c_str(),
             server->port(), config.token.empty() ? "" : " (with its token)");
    return std::make_unique<OperatorModule>(std::move(server), feeder, round, driver, std::move(quality),
                                            keys::roundDuration.read(cfg), std::move(pending), std::move(mark));
}

OperatorModule::OperatorModule(std::unique_ptr<OperatorServer> server, const NumberFeeder* feeder, const Round& round,
                               irr::video::IVideoDriver* driver, std::string quality, std::uint32_t roundSeconds,
                               std::shared_ptr<std::atomic<int>> pendingMarks, std::function<void()> mark)
    : pendingMarks_(std::move(pendingMarks)), mark_(std::move(mark)), server_(std::move(server)), feeder_(feeder), round_(round), readback_(driver), quality_(std::move(quality)),
      roundSeconds_(roundSeconds)
{
}

OperatorModule::~OperatorModule() = default;

// The name waits in builtCourse_ until the load is over, so snapshots taken meanwhile still show
// the earlier course.
void OperatorModule::build(const CourseBuild& build) { builtCourse_ = courseName(keys::terrain.read(build.course)); }
void OperatorModule::afterLoad() { course_ = builtCourse_; }

void OperatorModule::roundStarted()
{
    ++roundNumber_;
    racing_ = true;
    roundStart_ = Clock::now();
}
void OperatorModule::roundEnded(const RoundResult&, const FrameTime&) { racing_ = false; }
void OperatorModule::courseAbandoned() { racing_ = false; }

void OperatorModule::frameDrawn()
{
    // exchange(0) takes the whole count in one step, so a request arriving during the loop is kept
    // for the next frame. Three requests since the last frame give three calls.
    if (pendingMarks_ && mark_)
        for (int n = pendingMarks_->exchange(0); n > 0; --n) mark_();
    const Clock::time_point now = Clock::now();
    const double t = seconds(now.time_since_epoch());
    stats_.frameDrawn(t);
    if (feeder_) {
        const LinkHealth link = feeder_->linkHealth();
        // An arrival is counted once, at the first frame that sees it: data that came 12 ms before
        // now adds a delay of 12, and later frames without new data add none.
        if (link.heard && link.lastArrival != lastArrivalSeen_) {
            lastArrivalSeen_ = link.lastArrival;
            stats_.delayShown(t, seconds(now - link.lastArrival) * 1000.0);
        }
    }
    // The next time is counted from now, so a long stall is followed by one picture, not a burst
    // of overdue ones.
    if (now >= nextPicture_) {
        nextPicture_ = now + kPictureEvery;
        readback_.start();
    }
    // Stepped on every frame, not just when a readback starts; a result that is not well formed is
    // not published.
    RgbFrame picture = readback_.step();
    if (picture.wellFormed()) server_->publishFrame(std::move(picture));
    if (now >= nextSnapshot_) {
        nextSnapshot_ = now + kSnapshotEvery;
        server_->publish(snapshot(now));
    }
}

OperatorSnapshot OperatorModule::snapshot(Clock::time_point now) const
{
    OperatorSnapshot s;
    static const char* const names[kOperatorChannels] = {"purple", "blue", "green", "yellow"};
    // Purple and yellow are always shown, with one of the middle two: blue in colour mode 1, green
    // in any other mode or without a feeder.
    const int targetChannel = feeder_ && feeder_->colourMode() == 1 ? 1 : 2;
    for (int i = 0; i < kOperatorChannels; ++i) {
        s.channels[i].name = names[i];
        s.channels[i].shown = i == 0 || i == 3 || i == targetChannel;
    }
    if (feeder_) {
        const LinkHealth link = feeder_->linkHealth();
        s.link.connected = link.connected;
        s.link.playback = link.playback;
        s.link.peer = link.peer;
        s.link.generation = link.playback ? "" : link.legacy ? "legacy" : "current";
        // -1 stands for no data heard yet.
        s.link.lastDataAgeSeconds = link.heard ? seconds(now - link.lastArrival) : -1.0;
        s.link.drops = link.drops;
        s.link.reconnections = link.reconnections;
        for (int i = 0; i < kOperatorChannels; ++i) {
            s.channels[i].value = feeder_->channelValue[i];
            s.channels[i].threshold = feeder_->channelThresholdSeen[i];
        }
        s.round.points = feeder_->rewardCount;
    }
    s.round.state = stateName(round_.state);
    s.round.number = roundNumber_;
    // Outside a running race the field keeps its default. A 120 second round reads 75 after 45
    // seconds; the subtraction is done in double, so past the end it goes negative and max holds
    // it at 0.
    if (racing_ && round_.state == RoundState::Racing)
        s.round.timeLeftSeconds = std::max(0.0, roundSeconds_ - seconds(now - roundStart_));
    s.round.score = round_.roundScore;
    s.frame.fps = stats_.fps();
    s.frame.delayMedianMs = stats_.delayMedianMs();
    s.frame.delayP99Ms = stats_.delayP99Ms();
    s.course = course_;
    s.quality = quality_;
    return s;
}

} // namespace kelvane
