// The nitro tank's counting, time limit, emptying and liquid, and the
// banner's flight: the engine-free logic driven with the times a test sets.

#include "game/core/Log.h"
#include "game/hud/BannerFlight.h"
#include "game/hud/NitroCount.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kelvane::BannerFlight;
using kelvane::NitroCount;

// Fixture around one NitroCount with no engine behind it. SetUp points the log at a file of this
// test's own and hangs a recorder on the play callback, so a test adds ticks, lets time pass with
// run(), then compares three things: the counter's fields, the sound names in `sounds` and the
// text read back by log().
class NitroTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ctest runs each test as its own process, side by side.
        logFile_ = ::testing::TempDir() + "nitro_log_" + std::to_string(getpid()) + ".txt";
        kelvane::resetLogForTests(logFile_.c_str());
        count.play = [this](const char* s) { sounds.push_back(s); };
    }
    void TearDown() override { kelvane::resetLogForTests(logFile_.c_str()); }

    std::string log() const
    {
        std::ifstream in(logFile_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // `seconds` of frames of 25 ms.
    void run(float seconds)
    {
        // Adding 0.5 rounds to the nearest whole frame, so a quotient that comes out just under a
        // whole number does not lose one: 2.6 s gives 104 frames, 2.4 s gives 96.
        for (int i = 0; i < static_cast<int>(seconds / 0.025f + 0.5f); ++i) count.step(0.025f);
    }

    NitroCount count;
    std::vector<std::string> sounds;
    std::string logFile_;
};

TEST_F(NitroTest, TicksFillTheTankUpToThirty)
{
    count.addTicks(29);
    EXPECT_FALSE(count.isFull());
    // 29 + 2 is one too many: the count stops at 30, while the log line shows the uncapped sum,
    // 31/30.
    count.addTicks(2);
    EXPECT_TRUE(count.isFull());
    EXPECT_EQ(count.ticks, 30u);
    const std::string text = log();
    EXPECT_NE(text.find("Nitro: add tick (29/30).\n"), std::string::npos);
    EXPECT_NE(text.find("Nitro: add tick, but already full (31/30).\n"), std::string::npos);
    // One sound per addTicks call, not per tick, and the call that overfills the tank still
    // sounds.
    EXPECT_EQ(sounds, (std::vector<std::string>{"nitro_tick.wav", "nitro_tick.wav"}));
}

TEST_F(NitroTest, TheTimeLimitDropsAnUnfilledTankButNeverAFullOne)
{
    struct Case {
        const char* name;
        unsigned ticks;
        float limit;
        float quiet;  // seconds without a reward
        unsigned left;
    };
    // The quiet times lie 0.1 s, four frames, to either side of the limit, so rounding in the
    // summed frame times cannot decide a case. The full tank waits 20 s, eight times its limit.
    const Case cases[] = {
        {"10 ticks, 2.6 s quiet", 10, 2.5f, 2.6f, 0},
        {"10 ticks, 2.4 s quiet", 10, 2.5f, 2.4f, 10},
        {"full tank", 30, 2.5f, 20.f, 30},
        {"host's 10 s limit, 9.9 s quiet", 10, 10.f, 9.9f, 10},
        {"host's 10 s limit, 10.1 s quiet", 10, 10.f, 10.1f, 0},
    };
    for (const Case& c : cases) {
        // A new counter clears the ticks and quiet time of the case before. It also drops the play
        // callback from SetUp, so nothing reaches `sounds` in this test. The log runs on through
        // all cases.
        count = NitroCount{};
        count.timeLimit = c.limit;
        count.addTicks(c.ticks);
        run(c.quiet);
        EXPECT_EQ(count.ticks, c.left) << c.name;
        // The shown level follows a drop at once.
        if (c.left == 0) {
            // Ten ticks are a third of a tank, a level reached after about 1.7 s at a fifth per
            // second. The level therefore stood above 0 before the drop and was set back, not
            // merely left there.
            EXPECT_EQ(count.fill, 0.f) << c.name;
        }
    }
    EXPECT_NE(log().find("Nitro: Error limit empty.\n"), std::string::npos);
}

TEST_F(NitroTest, TheLevelRisesAtAFifthPerSecondAndTheBoostEmptiesInFiveSeconds)
{
    // Half a tank is open to the time limit, and 3.5 s pass before the next ticks, which a limit
    // of 2.5 s would not allow.
    count.timeLimit = 100.f;  // the host lets the trainee pause
    count.addTicks(15);
    run(2.5f);
    EXPECT_NEAR(count.fill, 0.5f, 1e-3f) << "half full after 2.5 s";
    run(1.f);
    // Another second at the same rate would give 0.7, but 15 of 30 ticks hold the level at 0.5.
    EXPECT_FLOAT_EQ(count.fill, 0.5f) << "never beyond the count";

    count.addTicks(15);
    run(2.5f);
    EXPECT_NEAR(count.fill, 1.f, 1e-3f);
    EXPECT_TRUE(count.showsFullContents());
    count.beginEmptying();
    // The second call finds the tank already emptying and must not start the boost sound again.
    count.beginEmptying();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "nitro_boost.wav"), 1);
    count.addTicks(5);
    EXPECT_EQ(count.ticks, 30u) << "ticks are lost while the tank empties";
    // 4.9 s stops just short of the five seconds and the next 0.2 s passes them. Until then the
    // full contents stay on show, and the ticks go to 0 only at the end.
    run(4.9f);
    EXPECT_TRUE(count.emptying);
    EXPECT_TRUE(count.showsFullContents());
    run(0.2f);
    EXPECT_FALSE(count.emptying);
    EXPECT_EQ(count.ticks, 0u);
    EXPECT_EQ(count.fill, 0.f);
    const std::string text = log();
    EXPECT_NE(text.find("Nitro: Begin emptying.\n"), std::string::npos);
    EXPECT_NE(text.find("Nitro: Empty done.\n"), std::string::npos);
    // The quiet time during the boost does not count.
    EXPECT_EQ(text.find("Nitro: Error limit empty.\n"), std::string::npos);
}

TEST_F(NitroTest, TheWindowLooksFurtherDownTheStripAsTheTankFills)
{
    struct Case {
        float fill;
        int range;
        int offset;
    };
    // The offset is fill times range, cut to a whole pixel: 0.999 * 160 = 159.84 gives 159. A fill
    // above 1 is held at the end of the range.
    for (const Case& c : {Case{0.f, 160, 0}, Case{0.5f, 160, 80}, Case{0.999f, 160, 159}, Case{1.f, 160, 160},
                          Case{1.2f, 160, 160}, Case{0.5f, 0, 0}}) {
        count.fill = c.fill;
        EXPECT_EQ(count.contentsOffset(c.range), c.offset) << c.fill << " of " << c.range;
    }
}

TEST(LiquidComposition, KeepsTheColourAndScalesAlphaByTheMasksBlue)
{
    // Source 2 wide and 3 tall, seen through a 2 x 2 window one row down.
    const std::uint32_t source[] = {0x11111111, 0x22222222,  //
                                    0xFF102030, 0x80405060,  //
                                    0xFFA0B0C0, 0x00FFFFFF};
    const std::uint32_t mask[] = {0xFF0000FF, 0xFF000080,  //
                                  0x000000FF, 0xFFFFFF00};
    std::uint32_t out[4] = {};
    // The last argument is the row where the window starts. Row 0 of the source holds values found
    // nowhere else, so they would show up in `out` if the offset were ignored.
    kelvane::composeLiquid(source, 2, mask, 2, out, 2, 2, 2, 1);
    EXPECT_EQ(out[0], 0xFF102030u) << "full alpha through a white mask";
    // 128 * 128 / 255 = 64.25, cut to 64, which is 0x40.
    EXPECT_EQ(out[1], 0x40405060u) << "0x80 * 0x80 / 255";
    EXPECT_EQ(out[2], 0xFFA0B0C0u) << "only the mask's blue counts";
    // The colour is kept even where the alpha is 0.
    EXPECT_EQ(out[3], 0x00FFFFFFu);
}

TEST(BannerFlightTest, OnA1024WideScreenItStopsAt338AfterTwelveSteps)
{
    BannerFlight banner(1024, 768);
    EXPECT_EQ(banner.x, -274);
    // 0.15 * 768 - 70 = 45.2, cut to 45.
    EXPECT_EQ(banner.y, static_cast<int>(0.15f * 768 - 70));
    EXPECT_FALSE(banner.update(0.01f, 1024, 768)) << "inactive: nothing drawn";
    banner.start();
    EXPECT_EQ(banner.stopLeft, 334);
    EXPECT_EQ(banner.stopRight, 415);
    for (int step = 1; step <= 11; ++step) {
        ASSERT_TRUE(banner.update(0.01f, 1024, 768));
        EXPECT_TRUE(banner.flying) << step;
    }
    banner.update(0.01f, 1024, 768);
    // From -274 to 338 is 612 pixels, 51 for each of the twelve steps. Eleven such steps end at
    // 287, still left of stopLeft, so 338 is the first position inside the stop range.
    EXPECT_EQ(banner.x, 338);
    EXPECT_FALSE(banner.flying);
}

// One flight from start to finish: each block goes on from the state the one before left, so the
// order and the times cannot be changed singly.
TEST(BannerFlightTest, WaitsSpeaksPlaysItsFramesAndFliesOut)
{
    int spoken = 0;
    BannerFlight banner(1024, 768);
    banner.speak = [&] { ++spoken; };
    banner.start();
    banner.update(0.12f, 1024, 768);  // twelve flight steps in one frame
    ASSERT_FALSE(banner.flying);
    // The two updates bracket the end of the wait, between 0.39 and 0.41 s after the stop. Frame 1
    // and the speech come in the same update.
    banner.update(0.39f, 1024, 768);
    EXPECT_EQ(banner.frame, 0);
    EXPECT_EQ(spoken, 0);
    banner.update(0.02f, 1024, 768);
    EXPECT_EQ(banner.frame, 1);
    EXPECT_EQ(spoken, 1);
    banner.start();  // a running banner ignores it
    EXPECT_EQ(banner.frame, 1);
    for (int f = 2; f <= 14; ++f) {
        banner.update(0.05f, 1024, 768);
        EXPECT_EQ(banner.frame, f);
    }
    EXPECT_TRUE(banner.flying) << "frame 14 sends it on";
    // The cap ends the loop if the banner never turns inactive. At the 51 pixels per 0.01 s of the
    // flight in, the 686 pixels from 338 to the right edge take 14 steps, about six of these
    // updates.
    int frames = 0;
    while (banner.active && frames < 100) {
        banner.update(0.025f, 1024, 768);
        ++frames;
    }
    EXPECT_FALSE(banner.active);
    EXPECT_GT(banner.x, 1024);
    EXPECT_LT(frames, 10);
    EXPECT_EQ(spoken, 1);
    // Inactive and off the right edge: back to the left for the next start.
    banner.update(0.025f, 800, 600);
    EXPECT_EQ(banner.x, -274);
    // The update also takes over the new screen size although the banner is inactive.
    EXPECT_EQ(banner.screenWidth, 800);
}

} // namespace
