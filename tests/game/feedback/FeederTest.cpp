/*
 * Drives a HovexNumberFeeder with 16-bit commands and checks what comes out at the fixture's
 * display, round, titles and message board. Commands enter by handleCommand, by an overridden
 * pump, or from a recording that connect() opens and start() sets moving. A tick then passes the
 * stored bar values, reward points and nitro limit to the display, so most tests follow the order
 * attach, feed, tick, compare. The fixture's settings, display and round outlive a single feeder,
 * which is why tests that loop over cases reset them between passes.
 */
#include "FeederFixture.h"
#include "game/feedback/HovexNumberFeeder.h"
#include "game/feedback/LaunchWords.h"

#include <unistd.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {
// The code goes in the high byte and its argument in the low one: cmd(160, 51) is 160 * 256 + 51 =
// 41011. The argument must lie in 0 to 255, or it would spill into the code.
std::uint16_t cmd(int code, int byte) { return static_cast<std::uint16_t>(code * 256 + byte); }

// A feeder whose source is a queue of commands, taken in its pump.
struct QueuedFeeder : HovexNumberFeeder {
    using HovexNumberFeeder::HovexNumberFeeder;
    std::vector<std::uint16_t> queue;
    void pump() override
    {
        // Commands queued before a tick are handled inside it, so the rewards they carry are
        // counted during that same tick.
        for (std::uint16_t c : queue) handleCommand(c);
        queue.clear();
    }
};
} // namespace

// ---- The per-frame tick ----------------------------------------------------

TEST_F(FeederTest, NothingArrivedLeavesEveryBarItsDefault)
{
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    f.tick(0.025f);
    // -1 stands for a bar that has had no command; a real byte gives 0 to 1, so the two cannot be
    // confused.
    for (FeedbackBar b : {FeedbackBar::Target, FeedbackBar::Left, FeedbackBar::Right}) {
        EXPECT_EQ(display.value(b), -1.f);
        EXPECT_EQ(display.threshold(b), -1.f);
    }
    EXPECT_EQ(display.points, 0u);
    EXPECT_EQ(display.nitroLimit, 2.5f);
}

TEST_F(FeederTest, OnlyTheLaterOfTwoValuesInAFrameReachesTheBarAndItRepeats)
{
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    f.handleCommand(cmd(160, 51));
    f.handleCommand(cmd(160, 102));
    f.tick(0.025f);
    f.tick(0.025f);
    // 51 is overwritten before the first tick and never shows. The second tick has no new command
    // but sends 102 / 255 = 0.4 again, hence two equal entries.
    EXPECT_EQ(display.values[FeedbackBar::Left], (std::vector<float>{102 / 255.f, 102 / 255.f}));
}

TEST_F(FeederTest, RewardTicksFillNitroOnlyDuringARound)
{
    QueuedFeeder f(cfg(), board);
    attach(f);
    // The argument runs from 0 to 4 to show that a reward counts once whatever its byte: five
    // commands give 5 points, where adding the bytes would give 10.
    for (int i = 0; i < 5; ++i) f.queue.push_back(cmd(145, i));
    f.tick(0.025f, true);
    EXPECT_EQ(display.nitroTicks, std::vector<unsigned>{5});
    EXPECT_EQ(display.points, 5u);
    f.tick(0.025f, true);  // nothing new: no nitro
    EXPECT_EQ(display.nitroTicks, std::vector<unsigned>{5});

    for (int i = 0; i < 3; ++i) f.queue.push_back(cmd(145, 0));
    // With the round flag false the three rewards still raise the points from 5 to 8, but no new
    // nitro entry is added to the list.
    f.tick(0.025f, false);  // the results
    EXPECT_EQ(display.nitroTicks, std::vector<unsigned>{5});
    EXPECT_EQ(display.points, 8u);
    EXPECT_EQ(f.rewardCount, 8u);
}

TEST_F(FeederTest, NitroTimeLimitTakesEffectAtTheNextTick)
{
    QueuedFeeder f(cfg(), board);
    attach(f);
    f.tick(0);
    EXPECT_EQ(display.nitroLimit, 2.5f);
    f.nitroTimeLimit = 6.f;  // what the host's 223 message sets
    // Assigning the field does not reach the display by itself; the tick hands it over, even with
    // a time step of zero.
    f.tick(0);
    EXPECT_EQ(display.nitroLimit, 6.f);
}

TEST_F(FeederTest, ColourModeChoosesTheTargetChannel)
{
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    // A reference, not a copy: the list is still to be filled by the mode changes further down.
    const std::vector<int>& modes = colourModes;
    f.handleCommand(cmd(161, 10));  // green: channel 1 is nobody's
    f.handleCommand(cmd(169, 11));
    f.tick(0);
    EXPECT_EQ(display.value(FeedbackBar::Target), -1.f);
    EXPECT_EQ(display.threshold(FeedbackBar::Target), -1.f);
    // In green the target bar listens to channel 2, so value code 162 and threshold code 170 are
    // the ones that show.
    f.handleCommand(cmd(162, 20));
    f.handleCommand(cmd(170, 21));
    f.tick(0);
    EXPECT_EQ(display.value(FeedbackBar::Target), 20 / 255.f);
    EXPECT_EQ(display.threshold(FeedbackBar::Target), 21 / 255.f);

    f.handleCommand(cmd(130, 9));  // blue
    f.handleCommand(cmd(162, 30));
    f.handleCommand(cmd(170, 31));
    f.tick(0);
    // The bar keeps 20 after the switch to blue. Neither the new 30 on channel 2 nor the 10 that
    // channel 1 received earlier replaces it; blue needs a fresh channel 1 command, which the next
    // lines send.
    EXPECT_EQ(display.value(FeedbackBar::Target), 20 / 255.f);
    f.handleCommand(cmd(161, 40));
    f.handleCommand(cmd(169, 41));
    f.tick(0);
    EXPECT_EQ(display.value(FeedbackBar::Target), 40 / 255.f);
    EXPECT_EQ(display.threshold(FeedbackBar::Target), 41 / 255.f);
    f.handleCommand(cmd(130, 10));
    EXPECT_EQ(f.colourMode(), 0);
    // Just the two changes are listed, blue as 1 and green as 0. The green mode the feeder began
    // in was not announced.
    EXPECT_EQ(modes, (std::vector<int>{1, 0}));
}

TEST_F(FeederTest, AllFourChannelsAreKeptWhateverTheColourShows)
{
    HovexNumberFeeder f(cfg(), board);
    EXPECT_EQ(f.channelValue, (std::array<float, 4>{-1.f, -1.f, -1.f, -1.f}));
    // Values use codes 160 to 163 and thresholds 168 to 171, so the channel is the offset from 160
    // or 168. Different bytes per channel would expose a mix-up between slots or between the two
    // arrays.
    for (int ch = 0; ch < 4; ++ch) {
        f.handleCommand(cmd(160 + ch, 10 + ch));
        f.handleCommand(cmd(168 + ch, 20 + ch));
    }
    f.handleCommand(cmd(164, 99)); // channel 4: not one of the four
    EXPECT_EQ(f.channelValue, (std::array<float, 4>{10 / 255.f, 11 / 255.f, 12 / 255.f, 13 / 255.f}));
    EXPECT_EQ(f.channelThresholdSeen, (std::array<float, 4>{20 / 255.f, 21 / 255.f, 22 / 255.f, 23 / 255.f}));
    f.handleCommand(cmd(130, 9)); // blue: the green channel still counts
    f.handleCommand(cmd(162, 40));
    EXPECT_EQ(f.channelValue[2], 40 / 255.f);
    f.handleCommand(cmd(130, 10));
}

TEST_F(FeederTest, WithoutADisplayTheTickStillPumpsAndCounts)
{
    HovexNumberFeeder f(cfg(), board);
    // The display pointer is null here, so the tick must skip its display output while the command
    // sink and the listener stay in place.
    f.setOutputs({nullptr, &commands, this});
    f.handleCommand(cmd(145, 0));
    f.tick(0);
    EXPECT_EQ(f.rewardCount, 1u);
}

// ---- The command table ------------------------------------------------------

TEST_F(FeederTest, ChannelCommandsStoreBytesOverTwoFiftyFive)
{
    struct Case {
        int code;
        FeedbackBar bar;
        // Selects which of the bar's two readings the case is compared with.
        bool threshold;
    };
    const Case cases[] = {{160, FeedbackBar::Left, false},  {163, FeedbackBar::Right, false},
                          {168, FeedbackBar::Left, true},   {171, FeedbackBar::Right, true},
                          {162, FeedbackBar::Target, false}, {170, FeedbackBar::Target, true}};
    for (const Case& c : cases) {
        HovexNumberFeeder f(cfg(), board);
        attach(f);
        // The fixture's display is shared by the passes, so without a fresh one a value left by an
        // earlier case could satisfy or upset a later check.
        display = FakeDisplay{};
        f.handleCommand(cmd(c.code, 200));
        f.tick(0);
        EXPECT_EQ(c.threshold ? display.threshold(c.bar) : display.value(c.bar), 200 / 255.f) << c.code;
    }
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    display = FakeDisplay{};
    // These codes sit beside the handled ones: 164 and 167 lie past the four value channels, 172
    // and 175 past the four thresholds, and 129 and 146 next to the round and reward codes. None
    // may move a bar.
    for (int code : {164, 167, 172, 175, 129, 146}) f.handleCommand(cmd(code, 99));
    f.tick(0);
    for (FeedbackBar b : {FeedbackBar::Target, FeedbackBar::Left, FeedbackBar::Right}) {
        EXPECT_EQ(display.value(b), -1.f);
        EXPECT_EQ(display.threshold(b), -1.f);
    }
}

TEST_F(FeederTest, RoundCommandsDriveTheRoundStates)
{
    struct Case {
        RoundState from;
        std::uint16_t command;
        RoundState to;
        bool startRequested;
    };
    // The effect depends on the state as well as the byte. 130/1 starts a round from the logo,
    // does nothing while racing, and in the results leaves the state alone but raises
    // startRequested. 0/0 moves a race to a new course, whereas 0/5 has no effect.
    const Case cases[] = {
        {RoundState::Logo, cmd(130, 1), RoundState::RoundStart, false},
        {RoundState::WaitForStart, cmd(130, 3), RoundState::RoundStart, false},
        {RoundState::Racing, cmd(130, 1), RoundState::Racing, false},
        {RoundState::Results, cmd(130, 1), RoundState::Results, true},
        {RoundState::Racing, cmd(130, 2), RoundState::Results, false},
        {RoundState::Racing, cmd(130, 4), RoundState::Results, false},
        {RoundState::Logo, cmd(130, 2), RoundState::Logo, false},
        {RoundState::Racing, cmd(0, 0), RoundState::NewCourse, true},
        {RoundState::Racing, cmd(0, 5), RoundState::Racing, false},
        {RoundState::Racing, cmd(130, 5), RoundState::Racing, false},
    };
    for (const Case& c : cases) {
        // startRequested would otherwise stay true from the fourth case and fail the fifth.
        round_ = Round{};
        round_.state = c.from;
        HovexNumberFeeder f(cfg(), board);
        attach(f);
        f.handleCommand(c.command);
        EXPECT_EQ(round().state, c.to) << c.command;
        EXPECT_EQ(round().startRequested, c.startRequested) << c.command;
    }
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    f.handleCommand(cmd(130, 7));
    // Quit is read from the result of applyCommands on the queued commands, not from a round state
    // as in the table.
    EXPECT_TRUE(applyCommands(round_, commands.take()).quit);
}

TEST_F(FeederTest, NameTextBecomesTheResultsTitle)
{
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    // From here the low byte of each command is a character, until 0/0 ends text mode. Code 145 is
    // used for the letters because outside text mode it would count as a reward.
    f.handleCommand(cmd(128, 0));
    EXPECT_TRUE(f.textMode());
    for (char c : std::string("Ann")) f.handleCommand(cmd(145, c));  // the high byte does not matter
    f.handleCommand(cmd(0, 0));
    EXPECT_FALSE(f.textMode());
    EXPECT_EQ(f.nameText(), "Ann");
    EXPECT_EQ(f.rewardCount, 0u);  // those were characters, not rewards
    // Byte 48 publishes the name as the title and empties it, so a repeat finds nothing to
    // publish.
    f.handleCommand(cmd(128, 48));
    EXPECT_EQ(titles, std::vector<std::string>{"Results for Ann"});
    EXPECT_EQ(f.nameText(), "");
    f.handleCommand(cmd(128, 48));  // an empty name sets nothing
    EXPECT_EQ(titles.size(), 1u);

    f.handleCommand(cmd(128, 200));  // also enters text mode, keeping the name so far
    f.handleCommand(cmd(0, 'Z'));
    f.handleCommand(cmd(0, 0));
    // 47 and 49 are the neighbours of 48, which alone sets a title in this test; these four bytes
    // just clear the name. The 0/0 before each one matters, since in text mode the clearing
    // command would be taken as a character.
    for (int clear : {1, 47, 49, 50}) {
        f.handleCommand(cmd(128, 0));
        f.handleCommand(cmd(0, 'x'));
        f.handleCommand(cmd(0, 0));
        f.handleCommand(cmd(128, clear));
        EXPECT_EQ(f.nameText(), "") << clear;
    }
}

TEST_F(FeederTest, NameTextStopsAt999Characters)
{
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    f.handleCommand(cmd(128, 0));
    // The last 201 characters are dropped from the name, yet they are still consumed as text, and
    // 0/0 ends the mode as usual.
    for (int i = 0; i < 1200; ++i) f.handleCommand(cmd(0, 'a'));
    f.handleCommand(cmd(0, 0));
    EXPECT_EQ(f.nameText().size(), 999u);
}

// ---- Launch words -----------------------------------------------------------

TEST_F(FeederTest, LaunchWordsSetTheSettingsInMemory)
{
    struct Case {
        std::vector<const char*> words;
        std::map<std::string, std::string> expected;  // "" value: must stay absent
    };
    // Words match without regard to case and as a whole, so WINDOW is not WIN and NEWS is not NEW.
    // COMM needs a number, and PORT= and SECONDARY= need a value, to have an effect. COMM2 and
    // ENET= also blank the recording's name. When a setting is given twice, as with PORT=1 and
    // PORT=2, the later word wins.
    const Case cases[] = {
        {{"-win"}, {{"display", "windowed"}}},
        {{"Win"}, {{"display", "windowed"}}},
        {{"WIN"}, {{"display", "windowed"}}},
        {{"WINDOW"}, {{"display", "-"}}},
        {{"COMM"}, {{"comm_port", "-"}, {"hovex_datafile", "-"}}},
        {{"COMM2"}, {{"comm_port", "2"}, {"hovex_datafile", ""}}},
        {{"comm12"}, {{"comm_port", "12"}}},
        {{"port=6000"}, {{"port", "6000"}}},
        {{"PORT="}, {{"port", "-"}}},
        {{"ENET=10.1.2.3"}, {{"hostname", "10.1.2.3"}, {"hovex_datafile", ""}}},
        {{"-new"}, {{"legacy_compat", "off"}}},
        {{"NEWS"}, {{"legacy_compat", "-"}}},
        {{"SECONDARY=800,600,10,20"}, {{"display", "full-coords"}, {"display_size", "800,600,10,20"}}},
        {{"SECONDARY="}, {{"display", "-"}}},
        {{"WIN", "SECONDARY=1,2,3,4"}, {{"display", "full-coords"}}},
        {{"PORT=1", "PORT=2"}, {{"port", "2"}}},
        {{"--win"}, {{"display", "-"}}},  // only one leading dash is skipped
    };
    for (const Case& c : cases) {
        cfg().clear();
        // Seeded so that a word that blanks the recording can be told from one that leaves it
        // alone.
        cfg().set("hovex_datafile", "demo.bin");
        applyLaunchWords(c.words.data(), static_cast<int>(c.words.size()), cfg());
        for (const auto& [key, want] : c.expected) {
            // "-" is the fallback for a key that is not set, so expecting "-" means the words must
            // not set it, while expecting "" means an empty value. For hovex_datafile, which is
            // seeded, "-" means demo.bin must survive.
            const std::string got = cfg().getString(key, "-");
            if (key == "hovex_datafile" && want == "-") EXPECT_EQ(got, "demo.bin") << c.words[0];
            else EXPECT_EQ(got, want) << c.words[0] << " " << key;
        }
    }
}

// ---- Playback ---------------------------------------------------------------

TEST_F(FeederTest, PlaybackPlaysOneRecordPerTickAndWraps)
{
    // A recording is a row of two-byte records, code then argument: here 160/255, 168/128 and
    // 145/0, one for each of the first three ticks after start().
    cfg().set("hovex_datafile", writeFile("six.bin", {160, 255, 168, 128, 145, 0}));
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    f.connect();
    EXPECT_TRUE(f.isPlayingBack());
    EXPECT_FALSE(f.isConnected());
    f.tick(0);  // not started: nothing moves
    EXPECT_EQ(display.value(FeedbackBar::Left), -1.f);
    f.start();
    f.tick(0);
    EXPECT_EQ(display.value(FeedbackBar::Left), 1.f);
    f.tick(0);
    EXPECT_EQ(display.threshold(FeedbackBar::Left), 128 / 255.f);
    f.tick(0);
    EXPECT_EQ(f.rewardCount, 1u);
    f.tick(0);
    EXPECT_EQ(f.playback().cursor(), 2u);  // frame 4 played the first record again
}

TEST_F(FeederTest, PlaybackNeverPlaysAnOddLastByte)
{
    // Three rewards and a lone 160. Seven ticks must give seven rewards, 3 + 3 + 1: the odd byte
    // takes up no tick, and it is not joined to the first byte as 160/145, which would move the
    // left bar.
    cfg().set("hovex_datafile", writeFile("seven.bin", {145, 0, 145, 0, 145, 0, 160}));
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    f.connect();
    f.start();
    for (int i = 0; i < 7; ++i) f.tick(0);
    EXPECT_EQ(f.rewardCount, 7u);
    EXPECT_EQ(display.value(FeedbackBar::Left), -1.f);
}

TEST_F(FeederTest, PlaybackCarriesNameTextAndCommandZero)
{
    // The records are 128/0, 'A', 'B', 0/0, 128/48 and 0/0. The first 0/0 ends the text; the
    // second comes outside text mode, so it acts as a command and moves the race to a new course
    // on the sixth tick.
    cfg().set("hovex_datafile", writeFile("name.bin", {128, 0, 0, 65, 0, 66, 0, 0, 128, 48, 0, 0}));
    round().state = RoundState::Racing;
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    f.connect();
    f.start();
    for (int i = 0; i < 5; ++i) f.tick(0);
    EXPECT_EQ(titles, std::vector<std::string>{"Results for AB"});
    f.tick(0);
    EXPECT_EQ(round().state, RoundState::NewCourse);
}

TEST_F(FeederTest, PlaybackIgnoresWindowPlacementAndPlaysTheSameInEitherGeneration)
{
    for (const char* legacy : {"off", "on"}) {
        cfg().set("legacy_compat", legacy);
        // 130/64 is the window order that must be ignored. The first 161/200 comes in green and
        // does not show; 130/9 switches to blue, so the target bar reaches 200 / 255 only if
        // playback carries on to the fourth record.
        cfg().set("hovex_datafile", writeFile("window.bin", {130, 64, 161, 200, 130, 9, 161, 200}));
        windowOrders.clear();
        display = FakeDisplay{};
        HovexNumberFeeder f(cfg(), board);
        attach(f);
        f.connect();
        f.start();
        for (int i = 0; i < 4; ++i) f.tick(0);
        EXPECT_TRUE(windowOrders.empty());
        EXPECT_EQ(display.value(FeedbackBar::Target), 200 / 255.f) << legacy;
    }
}

// Without its recording the game would wait on the logo for ever: the
// screen says which file could not be read, until a retry reads it.
TEST_F(FeederTest, MissingOrEmptyFileGivesNoPlaybackAndNoLinkAndSaysWhichFile)
{
    // One byte is less than a record, so that file counts as unreadable just like the absent one.
    for (const std::string& file : {folder() + "missing.bin", writeFile("one.bin", {145})}) {
        // The loop body itself writes missing.bin further down, so a leftover copy has to go
        // before connect() looks for it.
        std::remove((folder() + "missing.bin").c_str());
        board.clearMessage();
        cfg().set("hovex_datafile", file);
        HovexNumberFeeder f(cfg(), board);
        attach(f);
        f.connect();
        EXPECT_FALSE(f.isPlayingBack());
        EXPECT_FALSE(f.isConnected());
        EXPECT_EQ(board.currentMessage(), "Error: the recording cannot be read:\n" + file);
        EXPECT_NE(log().find("Hovex: Cannot play back " + file + "\n"), std::string::npos);
        f.start();
        f.tick(0);
        EXPECT_EQ(f.rewardCount, 0u);

        // writeFile takes a bare name, so the folder prefix is cut off first.
        writeFile(file.substr(folder().size()), {145, 0});
        f.connect();  // the C key, once the file is there
        EXPECT_TRUE(f.isPlayingBack());
        EXPECT_FALSE(board.hasMessage());
        // No second start() is needed: the one made while there was no recording still holds.
        f.tick(0);
        EXPECT_EQ(f.rewardCount, 1u);
    }
}

TEST_F(FeederTest, WrongEegSourceStopsEveryConnect)
{
    cfg().set("eeg_source", "other");
    cfg().set("hovex_datafile", writeFile("x.bin", {145, 0}));
    HovexNumberFeeder f(cfg(), board);
    attach(f);
    f.connect();
    EXPECT_EQ(board.currentMessage(),
              "Error #50!\nThe configuration file is corrupted, please run\nConfigurator and re-create it.");
    EXPECT_FALSE(f.isPlayingBack());
    // Clearing the message and connecting again shows that the setting is checked on each attempt,
    // not just the first.
    board.clearMessage();
    f.connect();
    EXPECT_TRUE(board.hasMessage());
}

TEST(ColourMode, OnlyAChangeIsAnnounced)
{
    struct Heard : kelvane::HostEventListener {
        void colourModeChanged(int m) override { modes.push_back(m); }
        std::vector<int> modes;
    } heard;
    kelvane::SettingsFile cfg;
    kelvane::MessageBoard board;
    kelvane::HovexNumberFeeder feeder(cfg, board);
    feeder.setOutputs({nullptr, nullptr, &heard});
    // The feeder begins at 0, so the first 0 is silent. Then 1 is announced, the repeated 1 is
    // not, 7 is taken as 0 and announced, and 1 and 0 follow, with the last 0 silent again.
    for (int m : {0, 1, 1, 7, 1, 0, 0}) feeder.setColourMode(m);
    EXPECT_EQ(heard.modes, (std::vector<int>{1, 0, 1, 0})) << "7 is green";
}
