// What the operator page's snapshot says of the game: the four channels as the
// host sent them (and which three the trainee's screen shows), the points,
// the round and its number, the course.

#include "game/shell/OperatorModule.h"

#include "game/feedback/FeedbackDisplay.h"
#include "game/feedback/HovexNumberFeeder.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <gtest/gtest.h>

#include <thread>

namespace kelvane {
namespace {

// Drives an OperatorModule with no game running. Host commands, packed by cmd() with the code in
// the high byte and the value in the low byte, go into a HovexNumberFeeder, the Round is set by
// hand, and snapshot() is read back. Module and test share the feeder and the round, so a change
// to either shows in the next snapshot.
std::uint16_t cmd(int code, int b) { return static_cast<std::uint16_t>(code << 8 | b); }

struct OperatorModuleTest : ::testing::Test {
    // Declaration order matters: feeder takes cfg and messages, module takes feeder and round, so
    // each must come after what it uses. Destruction runs in reverse, module first.
    SettingsFile cfg;
    MessageBoard messages;
    HovexNumberFeeder feeder{cfg, messages};
    Round round;
    OperatorModule module{std::make_unique<OperatorServer>(OperatorConfig{}, std::function<void()>{}), &feeder,
                          round, nullptr, "medium", keys::roundDuration.fallback};
};

TEST_F(OperatorModuleTest, SnapshotHoldsWhatTheHostSentAndWhatTheScreenShows)
{
    for (int ch = 0; ch < 4; ++ch) {
        // For ch 3 this sends code 163 with byte 153, which the snapshot must give as 153 / 255 =
        // 0.6.
        feeder.handleCommand(cmd(160 + ch, 51 * ch));
        feeder.handleCommand(cmd(168 + ch, 100 + ch));
    }
    feeder.handleCommand(cmd(145, 0));
    feeder.handleCommand(cmd(145, 0));
    round.state = RoundState::Racing;
    round.roundScore = 2;
    module.roundStarted();

    OperatorSnapshot s = module.snapshot(OperatorModule::Clock::now());
    const char* names[] = {"purple", "blue", "green", "yellow"};
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_STREQ(s.channels[ch].name, names[ch]);
        EXPECT_FLOAT_EQ(s.channels[ch].value, 51 * ch / 255.f) << ch;
        EXPECT_FLOAT_EQ(s.channels[ch].threshold, (100 + ch) / 255.f) << ch;
    }
    // Green mode: channel 2 drives the trainee's boat, channel 1 is on no bar.
    EXPECT_TRUE(s.channels[2].shown);
    EXPECT_FALSE(s.channels[1].shown);
    EXPECT_EQ(s.round.state, "Racing");
    EXPECT_EQ(s.round.number, 1u);
    EXPECT_EQ(s.round.score, 2u);
    EXPECT_EQ(s.round.points, 2u);
    // A lower bound, since the clock runs on between roundStarted() and snapshot().
    EXPECT_GT(s.round.timeLeftSeconds, 100.0);
    EXPECT_EQ(s.quality, "medium");
    EXPECT_FALSE(s.link.connected);

    feeder.setColourMode(1);
    // s is a value taken before the mode changed, so it has to be fetched again.
    s = module.snapshot(OperatorModule::Clock::now());
    EXPECT_TRUE(s.channels[1].shown);
    EXPECT_FALSE(s.channels[2].shown);

    module.roundEnded({}, {});
    round.state = RoundState::Results;
    s = module.snapshot(OperatorModule::Clock::now());
    // After roundEnded() the time left is negative, not 0.
    EXPECT_LT(s.round.timeLeftSeconds, 0.0);
    EXPECT_EQ(s.round.state, "Results");
}

TEST_F(OperatorModuleTest, TheCourseIsNamedAfterItsSceneOnceLoaded)
{
    SettingsFile course;
    course.parse("terrain = alpine_narrows.irr\n");
    module.build(CourseBuild{course, 0});
    // build() alone leaves the name empty; it appears, without ".irr", after afterLoad().
    EXPECT_EQ(module.snapshot(OperatorModule::Clock::now()).course, "");
    module.afterLoad();
    EXPECT_EQ(module.snapshot(OperatorModule::Clock::now()).course, "alpine_narrows");
}

TEST(OperatorModule, APagesMarkIsCarriedOutOnTheMainThreadAtTheNextFrame)
{
    // Shared with the module and atomic, because another thread adds to it.
    auto pending = std::make_shared<std::atomic<int>>(0);
    int marks = 0;
    const auto mainThread = std::this_thread::get_id();
    Round round;
    OperatorModule module(std::make_unique<OperatorServer>(OperatorConfig{}, std::function<void()>{}), nullptr, round,
                          nullptr, "low", keys::roundDuration.fallback, pending, [&] {
                              EXPECT_EQ(std::this_thread::get_id(), mainThread);
                              ++marks;
                          });
    std::thread([&] { *pending += 2; }).join(); // as the server's thread does for two posts
    EXPECT_EQ(marks, 0);
    // One callback runs for each pending mark, 2 here, and the count is used up, so the next frame
    // adds none.
    module.frameDrawn();
    EXPECT_EQ(marks, 2);
    module.frameDrawn();
    EXPECT_EQ(marks, 2);
}

TEST(OperatorModule, PortZeroMakesNoPage)
{
    SettingsFile cfg;
    cfg.parse("operator_port = 0\n");
    Round round;
    // create() answers with null when there is no page, so callers must check.
    EXPECT_EQ(OperatorModule::create(cfg, nullptr, round, nullptr, "medium", {}), nullptr);
    cfg.parse("operator_port = 1\noperator_bind = 0.0.0.0\n");
    EXPECT_EQ(OperatorModule::create(cfg, nullptr, round, nullptr, "medium", {}), nullptr);
}

} // namespace
} // namespace kelvane
