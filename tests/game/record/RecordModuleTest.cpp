// The record module between a feeder and a round as the frame drives them,
// without an engine: what reaches the files, and what the user hears of a
// record that stops.
#include "RecordFixture.h"

#include "game/core/Log.h"
#include "game/core/Messages.h"
#include "game/core/Round.h"
#include "game/feedback/NumberFeeder.h"
#include "game/record/RecordModule.h"
#include "settings/SettingsFile.h"

#include <sys/mount.h>
#include <unistd.h>

namespace kelvane::record::test {
namespace {

// Stands in for the host connection. Its public fields are changed between frames, and playback is
// derived from the protocol, so replacing source_ alone switches a test to a demo.
class FakeFeeder : public NumberFeeder {
public:
    void connect() override {}
    bool isConnected() const override { return up; }
    bool isPlayingBack() const override { return source_.protocol == "playback"; }
    void pump() override {}
    std::size_t pumpValues() override { return 0; }
    Source source() const override { return source_; }
    std::chrono::steady_clock::time_point lastArrival() const override { return arrival; }

    bool up = true;
    Source source_{"127.0.0.1:5510", "current"};
    std::chrono::steady_clock::time_point arrival{};
};

// Drives a RecordModule on a clock made of nowMs, which moves when frame() or a test adds to it.
// Feeder, round and race counts are plain members that a test edits between calls.
class RecordModuleFixture : public RecordFixture {
public:
    void SetUp() override
    {
        // The base goes first because the log's name is built from root, which it sets.
        RecordFixture::SetUp();
        resetLogForTests(logFile().c_str());
    }
    void TearDown() override
    {
        // The log is pointed elsewhere before its file is removed.
        resetLogForTests("log.txt");
        std::remove(logFile().c_str());
        RecordFixture::TearDown();
    }

    kelvane::MessageBoard board;

    // Beside the scratch folder, which a test may make read-only.
    std::string logFile() const { return root + ".log"; }

    RecordSetup setup(const std::string& where)
    {
        RecordSetup s;
        s.root = where;
        s.info = info();
        // The callbacks read the fixture's members at call time, so later changes to counts or
        // nowMs reach a module already built. The module must therefore not outlive the fixture;
        // the tests keep it local.
        s.raceCounts = [this] { return counts; };
        s.clock = [this] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(nowMs)); };
        s.wallClock = [] { return at(); };
        s.messages = &board;
        return s;
    }
    // One frame: `ms` on, the feeder's news looked at, the picture sampled.
    void frame(RecordModule& m, int ms = 25)
    {
        // The clock moves before the module is called, so the first frame falls at 1025 ms, not
        // 1000.
        nowMs += ms;
        m.simulate({static_cast<std::uint32_t>(nowMs), ms / 1000.f});
        m.simulateFeedback({static_cast<std::uint32_t>(nowMs), ms / 1000.f}, round);
    }
    void loadCourse(RecordModule& m, const char* terrain)
    {
        SettingsFile course;
        course.set("terrain", terrain);
        m.build({course, 0});
        m.afterLoad();
    }
    std::vector<std::vector<std::string>> rows(const RecordModule& m) { return csvRows(m.record().folder() + "/rounds.csv"); }

    // What the round's end hands the modules.
    static kelvane::RoundResult resultOf(const Round& r)
    {
        return {r.roundScore, r.creditedPoints, r.averageScore, r.roundsPlayed, -1};
    }

    FakeFeeder feeder;
    Round round;
    RaceCounts counts;
    long nowMs = 1000;
};

TEST_F(RecordModuleFixture, RewardsThatCameWithTheEndCountInTheirRound)
{
    // Race counts run on across rounds, and the row holds the difference: from {1, 1} to {2, 1}
    // gives one boost and no jump.
    counts = {1, 1};
    RecordModule m(&feeder, setup(root));
    loadCourse(m, "terrain/island_loop.irr");
    m.roundStarted();
    frame(m);
    feeder.rewardCount += 2;
    frame(m);
    // The host's last ticks and its end in one pump: the round ends before
    // any module's frame has seen them.
    feeder.rewardCount += 3;
    round.roundScore = 5;
    round.creditedPoints = 5;
    round.averageScore = 5.f;
    counts = {2, 1};
    m.roundEnded(resultOf(round), {});
    m.endOfRun();
    const auto r = rows(m);
    // The header and one finished round.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1][0], "1");
    EXPECT_EQ(r[1][1], "island_loop");
    EXPECT_EQ(r[1][5], "5");
    EXPECT_EQ(r[1][8], "5");  // reward ticks
    EXPECT_EQ(r[1][9], "1");  // boosts during the round
    EXPECT_EQ(r[1][10], "0");  // jumps
}

TEST_F(RecordModuleFixture, TheLinkGoingAndComingIsCountedInTheRound)
{
    RecordModule m(&feeder, setup(root));
    frame(m);
    m.linkChanged(true);  // the first connection: not a return
    frame(m);
    m.roundStarted();
    frame(m);
    // The loss's message holds the course frames for three seconds.
    m.linkChanged(false);
    // Time passes without a frame here. The round must not report those three seconds as a slow
    // frame, which the loop at the end checks.
    nowMs += 3000;
    feeder.source_.protocol = "legacy";  // the host came back speaking the other generation
    m.linkChanged(true);
    frame(m);
    m.roundEnded(resultOf(round), {});
    m.endOfRun();
    const auto r = rows(m);
    ASSERT_EQ(r.size(), 2u);
    // One loss and one return within the round.
    EXPECT_EQ(r[1][17], "1");
    EXPECT_EQ(r[1][18], "1");
    const std::string json = readFile(m.record().folder() + "/session.json");
    EXPECT_NE(json.find("\"protocol\": \"legacy\""), std::string::npos) << json;
    for (const std::string& line : lines(events(m.record())))
        EXPECT_EQ(line.find("frame_rate_drop"), std::string::npos) << line;
}

TEST_F(RecordModuleFixture, PlaybackMakesTheSessionADemoAndItsNameTheSubject)
{
    RecordModule m(&feeder, setup(root));
    frame(m);
    // The source changes after the record has started, so the module must notice the demo from a
    // later frame rather than from its setup.
    feeder.source_ = {"hovex_data.bin", "playback"};
    frame(m);
    // The subject is taken from the title, "Demo" here. It comes after the demo began, yet the
    // demo_start line is looked for in the file under the new name.
    m.resultsTitle("Results for Demo");
    frame(m);
    m.endOfRun();
    const std::string json = readFile(m.record().folder() + "/session.json");
    EXPECT_NE(json.find("\"demo\": true"), std::string::npos) << json;
    EXPECT_NE(json.find("\"subject\": \"Demo\""), std::string::npos) << json;
    bool demo = false;
    for (const std::string& line : lines(events(m.record(), "Demo")))
        demo = demo || line.find("\tdemo_start\thovex_data.bin") != std::string::npos;
    EXPECT_TRUE(demo);
}

TEST_F(RecordModuleFixture, AFolderThatCannotBeWrittenIsSaidOnceAndTheStatusLineGoes)
{
    // Root passes over permission bits, so chmod would not stop it from writing; a read-only tmpfs
    // does. Other users get the chmod instead, which is why two error texts are possible below.
    const bool mounted = geteuid() == 0 && ::mount("tmpfs", root.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
    if (!mounted && geteuid() == 0) GTEST_SKIP() << "root cannot mount here";
    if (!mounted) chmod(root.c_str(), 0555);
    {
        // The records folder does not exist yet, so the record fails as soon as it has to create
        // it.
        RecordModule m(&feeder, setup(root + "/records"));
        frame(m);
        EXPECT_EQ(board.statusLines().size(), 1u);
        ASSERT_FALSE(board.statusLines().empty());
        EXPECT_EQ(board.statusLines()[0], geteuid() == 0 ? "Session record stopped: Read-only file system."
                                                   : "Session record stopped: Permission denied.");
        // The board keeps its lines until cleared, so clearing here shows that the next line was
        // put up anew by a later frame.
        board.clearStatusLines();
        m.roundStarted();
        // Nine seconds after the first frame the line is still shown; the 1001 ms added next bring
        // it to 10.001 seconds, past the limit.
        frame(m, 9000);
        EXPECT_EQ(board.statusLines().size(), 1u);
        board.clearStatusLines();
        frame(m, 1001);  // ten seconds on: gone
        EXPECT_TRUE(board.statusLines().empty());
        m.roundEnded(resultOf(round), {});
        m.endOfRun();
    }
    // Detached before TearDown, because rm cannot remove a folder that is still a mount point.
    if (mounted) ::umount2(root.c_str(), MNT_DETACH);
    int said = 0;
    // rfind with position 0 tests for a prefix, and the bool adds 0 or 1. One line is expected
    // although several frames, a round and the run's end followed the failure.
    for (const std::string& line : lines(logFile())) said += line.rfind("Record: stopped, ", 0) == 0;
    EXPECT_EQ(said, 1);
}

TEST_F(RecordModuleFixture, TheFramesValuesAndTheirDelayAreSampled)
{
    SessionInfo withValues = info(true);
    RecordSetup s = setup(root);
    s.info = withValues;
    RecordModule m(&feeder, s);
    m.roundStarted();
    feeder.targetValue.put(0.8f);
    feeder.targetValue.take();
    feeder.targetThreshold.put(0.5f);
    feeder.targetThreshold.take();
    // The value arrives at 1015 ms and frame() moves the clock from 1000 to 1025, which leaves the
    // 10 ms expected in the last column.
    feeder.arrival = std::chrono::steady_clock::time_point(std::chrono::milliseconds(nowMs + 15));
    frame(m);  // drawn 10 ms after the value came
    m.roundEnded(resultOf(round), {});
    m.endOfRun();
    std::string samples = events(m.record());
    // Swaps the ten characters of "events.tsv" for "beh.tsv", the samples file in the same folder.
    samples.replace(samples.size() - 10, 10, "beh.tsv");
    const auto rows = lines(samples);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(split(rows[1], '\t')[2], "0.8000");
    EXPECT_EQ(split(rows[1], '\t')[3], "0.5000");
    EXPECT_EQ(split(rows[1], '\t')[8], "10.00");
}

} // namespace
} // namespace kelvane::record::test

namespace kelvane::record::test {
namespace {

TEST_F(RecordModuleFixture, ADiskThatFillsMidRoundIsSaidOnceAndShownWhileTheRoundGoesOn)
{
    // The mount is tried only for root, and a failed mount skips the test before anything is
    // written.
    if (geteuid() != 0 || ::mount("tmpfs", root.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a small tmpfs needs root and the right to mount";
    {
        RecordSetup s = setup(root);
        s.info = info(true);
        RecordModule m(&feeder, s);
        m.roundStarted();
        feeder.targetValue.put(0.8f);
        feeder.targetValue.take();
        bool shown = false;
        // Runs until the failure shows, with 5000 frames as the bound so that a record that does
        // not stop fails the test instead of hanging it.
        for (int f = 0; f < 5000 && !shown; ++f) {
            frame(m);
            // The frames run on a made-up clock and would otherwise pass with hardly any real time
            // between them.
            if (f % 100 == 0) usleep(2000);  // the writer's turn
            // Read before the clear below, which would wipe the line being looked for.
            shown = !board.statusLines().empty();
            board.clearStatusLines();
        }
        EXPECT_TRUE(shown);
        // The round is still open here: a stopped record must accept the round's end and the run's
        // end without a second message.
        EXPECT_FALSE(m.record().running());
        m.roundEnded(resultOf(round), {});
        m.endOfRun();
    }
    ::umount2(root.c_str(), MNT_DETACH);
    int said = 0;
    // The log lies beside the small mount, not in it, so the full disk does not keep the message
    // from being written.
    for (const std::string& line : lines(logFile())) said += line.rfind("Record: stopped, ", 0) == 0;
    EXPECT_EQ(said, 1);
}

} // namespace
} // namespace kelvane::record::test
