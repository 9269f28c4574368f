/*
 * Tests the shell's parts one by one on a null device: frame pacing, message lines, keys, start-up
 * settings, the loading and logo pictures, and the timer during a window drag. Time is set by hand
 * where it matters, so the pacing results are exact numbers and not measurements. In the key tests
 * an event goes to the EventHandler, which calls the link directly but sends round changes through
 * a command queue. Those changes take effect only when the test calls round(), which applies the
 * queue first.
 */
#include "ShellFixture.h"

#include "game/core/Round.h"
#include "game/shell/DeviceChoice.h"
#include "game/shell/EventHandler.h"
#include "game/shell/FramePacer.h"
#include "game/shell/HostLink.h"
#include "game/shell/LoadingScreen.h"
#include "game/shell/LogoScreen.h"
#include "game/race/RaceBoat.h"
#include "game/shell/MessageScreen.h"
#include "game/shell/SettingsReader.h"
#include "game/shell/WindowMovePause.h"
#include "settings/SettingsFile.h"

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace kelvane;
using namespace kelvane::testing;

namespace {

TEST(FramePacing, IntervalInMicrosecondsFromTheClampedLimit)
{
    // Rounded up: a cap is never exceeded.
    const std::pair<unsigned, unsigned> cases[] = {{40, 25000}, {60, 16667}, {100, 16667}, {30, 33334},
                                                   {5, 100000}, {7, 100000}, {10, 100000}, {25, 40000}};
    for (auto [fps, us] : cases) EXPECT_EQ(frameIntervalUs(fps), us) << fps;
}

// A pacer on a clock the test sets: a frame's work advances it by hand,
// and each sleep by what was asked plus an overshoot the test chooses. The
// engine timer follows the clock in whole milliseconds.
class Pacing : public ShellFixture {
protected:
    // Brings the engine timer level with the clock first, so the pacer's first delta does not
    // include an old difference. The lambdas capture this fixture, so the pacer must not outlive
    // it.
    FramePacer pacer(std::uint32_t intervalUs)
    {
        timer()->setTime(static_cast<irr::u32>(clockUs / 1000));
        return FramePacer(
            timer(), intervalUs, [this] { return clockUs; },
            [this](std::uint64_t us) {
                sleeps.push_back(us);
                advance(us + overshootUs);
            });
    }
    void advance(std::uint64_t us)
    {
        clockUs += us;
        // A stopped timer keeps its time while the clock goes on, which lets a test tell pacing,
        // taken from the clock, from the frame delta, taken from the timer.
        if (!timer()->isStopped()) timer()->setTime(static_cast<irr::u32>(clockUs / 1000));
    }

    // In microseconds, like the two members below it.
    std::uint64_t clockUs = 1000000;
    std::uint64_t overshootUs = 0;
    std::vector<std::uint64_t> sleeps;
};

// Shows that overshoots do not add up: a late wake-up shortens the next sleep, because each sleep
// aims at a fixed beat. At 60 fps, 600 frames take 600 * 16667 = 10000200 us, and with a 400 us
// overshoot the last frame may start at most 400 us after that.
TEST_F(Pacing, ACapHoldsItsRateWhateverTheWorkAndTheSleepsOvershoot)
{
    struct Case {
        unsigned fps;
        std::uint64_t workUs, overshootUs;
    };
    // In each case work plus overshoot fits in the interval, the tightest being 16000 + 600
    // against 16667. With more work than that the cap could not be held and the upper bound below
    // would fail.
    const Case cases[] = {{60, 5000, 0}, {60, 12000, 400}, {40, 1000, 2000}, {60, 16000, 600}, {10, 30000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        clockUs = 1000000;
        overshootUs = c.overshootUs;
        FramePacer p = pacer(frameIntervalUs(c.fps));
        // The first call sets the beat that the later frames are measured from.
        p.beginFrame();
        const std::uint64_t first = clockUs;
        const int frames = 600;
        for (int i = 0; i < frames; ++i) {
            advance(c.workUs);
            p.beginFrame();
        }
        // The frames start on the beat: at most one overshoot behind it.
        const double seconds = static_cast<double>(clockUs - first) / 1e6;
        EXPECT_GE(clockUs - first, frames * std::uint64_t{frameIntervalUs(c.fps)});
        EXPECT_LE(clockUs - first, frames * std::uint64_t{frameIntervalUs(c.fps)} + c.overshootUs);
        // The tolerance scales with the cap: 0.01 fps at 60, about 0.0067 at 40. It has to take in
        // the final overshoot, as in 600 / 15.002 s = 39.995 for the 40 fps case.
        EXPECT_NEAR(frames / seconds, c.fps, 0.01 * c.fps / 60);
    }
}

// Follows one pacer through an early, a late, a catching-up and a very late frame; the deltas are
// in seconds and include the sleep.
TEST_F(Pacing, SleepsTheRestOfTheIntervalAndMeasuresTheFrame)
{
    FramePacer p = pacer(25000);
    EXPECT_EQ(p.beginFrame(), 0.f);  // the first frame does not sleep
    advance(10000);
    EXPECT_FLOAT_EQ(p.beginFrame(), 0.025f);
    advance(35000);  // a slow frame: no sleep
    EXPECT_FLOAT_EQ(p.beginFrame(), 0.035f);
    advance(5000);  // it was 10 ms late on the beat: this frame makes up for it
    EXPECT_FLOAT_EQ(p.beginFrame(), 0.015f);
    advance(60000);  // more than an interval late: a new beat, no burst
    p.beginFrame();
    advance(1000);
    p.beginFrame();
    // Counted from the first frame, the beats fall at 25, 50, 75 and 100 ms. Work ends at 10 ms
    // (sleep 15), at 60 (late, no sleep) and at 65 (sleep 10 to reach 75). It then ends at 135,
    // which is 35 ms late, so the beat restarts there, and 1 ms of work leaves a sleep of 24.
    EXPECT_EQ(sleeps, (std::vector<std::uint64_t>{15000, 10000, 24000}));
}

// The sleep is worked out from the clock, 25000 - 2000 = 23000 us, while the delta comes from the
// engine timer, which stands still. A pacer that timed its sleeps by the engine timer would lose
// the cap here.
TEST_F(Pacing, AStoppedTimerStillRunsAtTheCapWithNoDelta)
{
    FramePacer p = pacer(25000);
    p.beginFrame();
    timer()->stop();
    for (int i = 0; i < 3; ++i) {
        advance(2000);
        p.beginFrame();
        EXPECT_EQ(p.lastDeltaMs(), 0u);
    }
    EXPECT_EQ(sleeps, (std::vector<std::uint64_t>{23000, 23000, 23000}));
    timer()->start();
}

TEST(MessageLayout, LinesAndTheirPositions)
{
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, int>> lines;
    };
    const Case cases[] = {
        {"one", {{"one", 0}}},
        {"a\nb\nc", {{"a", 0}, {"b", 1}, {"c", 2}}},
        {"a\r\nb", {{"a", 0}, {"b", 2}}},
        {"\nx\n", {{"x", 1}}},
        {"Warning: Connection Error #102!\nPress 'c' on the keyboard to connect.",
         {{"Warning: Connection Error #102!", 0}, {"Press 'c' on the keyboard to connect.", 1}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, int>> got;
        // The lambda captures nothing and reaches the result through the void pointer passed as
        // the last argument.
        forEachMessageLine(c.text, [](const MessageLine& l, void* out) {
            static_cast<std::vector<std::pair<std::string, int>>*>(out)->push_back({l.text, l.line});
        }, &got);
        EXPECT_EQ(got, c.lines) << c.text;
    }
    // The first line sits at 15 % of the screen height and each further one 10 % lower: 90, 150
    // and 210 for 600. For 768 the product 115.2 is cut to 115.
    EXPECT_EQ(messageLineTop(600, 0), 90);
    EXPECT_EQ(messageLineTop(600, 1), 150);
    EXPECT_EQ(messageLineTop(600, 2), 210);
    EXPECT_EQ(messageLineTop(768, 0), 115);
}

TEST(StatusLines, TheEleventhLineOfAFrameIsDropped)
{
    MessageBoard board;
    const MessageScreen screen(nullptr, board);
    for (int i = 0; i < 11; ++i) board.addStatusLine("line " + std::to_string(i));
    ASSERT_EQ(board.statusLines().size(), 10u);
    EXPECT_EQ(board.statusLines().back(), "line 9");
    screen.drawStatusLines();  // no font here: still emptied for the next frame
    EXPECT_TRUE(board.statusLines().empty());
}

// Records what the key handler asks of the host. connect() leaves `up` alone, so the test itself
// decides when the link counts as live.
class CountingLink : public HostLink {
public:
    bool connected() const override { return up; }
    void connect() override { ++connects; }
    void playDemo(int digit) override { demos.push_back(digit); }
    bool up = false;
    int connects = 0;
    std::vector<int> demos;
};

// The event starts zeroed, so the character and the shift and control flags are clear and only key
// and direction matter.
irr::SEvent keyEvent(irr::EKEY_CODE key, bool down)
{
    irr::SEvent e{};
    e.EventType = irr::EET_KEY_INPUT_EVENT;
    e.KeyInput.Key = key;
    e.KeyInput.PressedDown = down;
    return e;
}

// The keys' round: its course choices wait in the queue for the round's
// step, which round() runs before the test reads it.
class Keys : public ShellFixture {
protected:
    // Applies the waiting commands before handing out the round, so each use in a test, even one
    // that only reads a field, is also a step of the round.
    Round& round()
    {
        applyCommands(round_, commands.take());
        return round_;
    }
    bool quitRequested() const { return quit; }

    // An atomic cannot be copied, so the handler works on this very flag and the test sees what it
    // sets.
    std::atomic<bool> quit{false};
    RoundCommandQueue commands;
    Round round_;
};

// A second press without a release between is auto-repeat: it is still reported as handled but
// does nothing. Digits, C and R act once per press in this way, and Escape sets the quit flag.
TEST_F(Keys, EachKeyActsOncePerPress)
{
    EventHandler events(quit, commands);
    CountingLink link;
    events.setHostLink(&link);
    round().courseCount = 5;
    round().state = RoundState::Racing;

    EXPECT_TRUE(events.OnEvent(keyEvent(irr::KEY_KEY_3, true)));
    EXPECT_TRUE(events.OnEvent(keyEvent(irr::KEY_KEY_3, true)));  // held: auto-repeat
    // A digit has two effects: the demo starts at once over the link, and the course choice goes
    // through the queue, which the round() calls below apply.
    EXPECT_EQ(link.demos, std::vector<int>{3});
    EXPECT_EQ(round().state, RoundState::NewCourse);
    EXPECT_EQ(round().nextCourseIndex, 3);
    EXPECT_TRUE(events.OnEvent(keyEvent(irr::KEY_KEY_3, false)));
    EXPECT_TRUE(events.OnEvent(keyEvent(irr::KEY_KEY_3, true)));
    EXPECT_EQ(link.demos.size(), 2u);

    EXPECT_TRUE(events.OnEvent(keyEvent(irr::KEY_KEY_C, true)));
    EXPECT_EQ(link.connects, 1);
    link.up = true;
    // Without this release the next press would pass for auto-repeat, and the test would prove
    // nothing about a live link.
    events.OnEvent(keyEvent(irr::KEY_KEY_C, false));
    events.OnEvent(keyEvent(irr::KEY_KEY_C, true));
    EXPECT_EQ(link.connects, 1);  // a live link is left alone

    bool allRamps = false;
    events.setRampToggle([&allRamps] { allRamps = !allRamps; });
    const bool ramps = allRamps;
    events.OnEvent(keyEvent(irr::KEY_KEY_R, true));
    EXPECT_NE(allRamps, ramps);

    EXPECT_TRUE(events.OnEvent(keyEvent(irr::KEY_KEY_X, true)));  // kept from the scene's camera
    EXPECT_FALSE(quitRequested());
    EXPECT_TRUE(events.OnEvent(keyEvent(irr::KEY_ESCAPE, true)));
    EXPECT_TRUE(quitRequested());
}

// While busy() is true, the link calls of a key are held back for replayDeferredKeys(), but its
// wish to start the round is not. That wish goes through the queue at once and is remembered as
// startRequested.
TEST_F(Keys, KeysDuringACourseLoadWaitForItsEnd)
{
    EventHandler events(quit, commands);
    CountingLink link;
    events.setHostLink(&link);
    bool loading = true;
    events.setBusy([&] { return loading; });
    round().courseCount = 5;
    round().firstCourseLoaded = true;
    round().state = RoundState::LoadCourse;

    events.OnEvent(keyEvent(irr::KEY_KEY_2, true));
    events.OnEvent(keyEvent(irr::KEY_KEY_C, true));
    // A replay during the load must also keep the keys, since they still have to act after it.
    events.replayDeferredKeys();  // still loading: nothing yet but the round's start
    EXPECT_TRUE(link.demos.empty());
    EXPECT_EQ(link.connects, 0);
    EXPECT_TRUE(round().startRequested);

    EXPECT_TRUE(events.OnEvent(keyEvent(irr::KEY_ESCAPE, true)));  // quitting never waits
    EXPECT_TRUE(quitRequested());

    loading = false;
    // The remembered request takes the round from LoadCourse straight to RoundStart.
    advanceRound(round(), {RoundPhase::CourseLoaded, false});
    EXPECT_EQ(round().state, RoundState::RoundStart);
    events.replayDeferredKeys();
    EXPECT_EQ(link.demos, std::vector<int>{2});
    EXPECT_EQ(link.connects, 1);
    // The replay makes only the held link calls. Had it sent the course choice again, the round
    // would have left RoundStart.
    EXPECT_EQ(round().state, RoundState::RoundStart);
    events.replayDeferredKeys();  // each key acts once
    EXPECT_EQ(link.demos.size(), 1u);
}

// Differs from the test above in that firstCourseLoaded is not set. The digit pressed during the
// load is therefore not kept as a start request, and the finished load leads to the logo; only the
// demo is held and replayed.
TEST_F(Keys, ADigitDuringTheFirstLoadPlaysItsDemoButStartsNoRound)
{
    EventHandler events(quit, commands);
    CountingLink link;
    events.setHostLink(&link);
    bool loading = true;
    events.setBusy([&] { return loading; });
    round().courseCount = 3;
    round().state = RoundState::LoadCourse;  // the first load

    events.OnEvent(keyEvent(irr::KEY_KEY_1, true));
    loading = false;
    advanceRound(round(), {RoundPhase::CourseLoaded, false});
    events.replayDeferredKeys();
    EXPECT_EQ(round().state, RoundState::Logo) << "the logo waits for the host's start";
    EXPECT_EQ(link.demos, std::vector<int>{1});
    // The demo's own start command (or a second digit) starts the round.
    events.OnEvent(keyEvent(irr::KEY_KEY_1, false));
    events.OnEvent(keyEvent(irr::KEY_KEY_1, true));
    EXPECT_EQ(round().state, RoundState::RoundStart);
}

// Engine messages are written with the prefix "irr: " and a newline. A mouse event is reported as
// handled too, although nothing here is bound to it.
TEST_F(Keys, EngineLogLinesGoToTheLog)
{
    EventHandler events(quit, commands);
    irr::SEvent e{};
    e.EventType = irr::EET_LOG_TEXT_EVENT;
    e.LogEvent.Text = "Loaded texture";
    EXPECT_TRUE(events.OnEvent(e));
    irr::SEvent mouse{};
    mouse.EventType = irr::EET_MOUSE_INPUT_EVENT;
    EXPECT_TRUE(events.OnEvent(mouse));
    EXPECT_NE(readFile("log.txt").find("irr: Loaded texture\n"), std::string::npos);
}

using StartupSettings = ShellFixture;

// Each side is treated by itself: a value below the minimum becomes the default, and a value above
// the screen is cut to it. 900x700 on a 600x400 screen is cut to 600x400, then raised to 640x480.
// The log gets a line in the cases where a limit cuts the size, but not where the defaults replace
// a small value.
TEST_F(StartupSettings, TheWindowFitsTheScreenAndKeepsItsMinimums)
{
    struct Case {
        const char* width;
        const char* height;
        irr::u32 screenWidth, screenHeight;  // 0: not known
        irr::u32 expectWidth, expectHeight;
        bool logged;
    };
    const Case cases[] = {
        {"1024", "700", 1280, 1024, 1024, 700, false},
        {"100000", "600", 1024, 768, 1024, 600, true},
        {"4294967295", "4294967295", 1920, 1080, 1920, 1080, true},
        {"320", "200", 1024, 768, 800, 600, false},   // below the minimums: the defaults
        {"900", "700", 600, 400, 640, 480, true},     // a tiny screen: never below the minimums
        {"100000", "100000", 0, 0, kMaxWindowSide, kMaxWindowSide, true},
        {"1024", "768", 1024, 768, 1024, 768, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + "x" + c.height);
        resetLogForTests("log.txt");
        // Removes the line a previous case may have logged, so that the search below sees only
        // this case.
        std::remove("log.txt");
        SettingsFile cfg;
        cfg.set("window_width", c.width);
        cfg.set("window_height", c.height);
        const irr::core::dimension2du size = windowSize(cfg, {c.screenWidth, c.screenHeight});
        EXPECT_EQ(size, irr::core::dimension2du(c.expectWidth, c.expectHeight));
        EXPECT_EQ(readFile("log.txt").find("Window size") != std::string::npos, c.logged) << readFile("log.txt");
    }
}

// A missing setting and direct3d9 both start with OpenGL and may fall back to software, while an
// explicit opengl may not. The comparison is case-sensitive: "OpenGL" is an unknown word and
// selects the software driver.
TEST(DeviceChoice, EachRendererItsDriverAndAnyOtherWordTheSoftwareRenderer)
{
    const struct {
        const char* file;
        irr::video::E_DRIVER_TYPE first;
        bool retry;
    } cases[] = {
        {"", irr::video::EDT_OPENGL, true},
        {"render_system = direct3d9", irr::video::EDT_OPENGL, true},
        {"render_system = opengl", irr::video::EDT_OPENGL, false},
        {"render_system = direct3d8", kSoftwareDriver, false},
        {"render_system = OpenGL", kSoftwareDriver, false},
    };
    for (const auto& c : cases) {
        SettingsFile cfg;
        cfg.parse(c.file);
        const DriverChoice choice = chooseDriver(keys::renderSystem.choice(cfg));
        EXPECT_EQ(choice.first, c.first) << c.file;
        EXPECT_EQ(choice.retryOnSoftware, c.retry) << c.file;
    }
}

// Opening a FIFO for reading normally blocks until a writer appears, so a stray FIFO could hang
// start-up. The reader has to refuse it, and a folder, with a log line, and still read a plain
// file unchanged.
TEST_F(StartupSettings, OnlyRegularFilesAreRead)
{
    ASSERT_EQ(mkfifo("fifo.cfg", 0644), 0);
    ASSERT_EQ(mkdir("folder.cfg", 0755), 0);
    writeFile("plain.cfg", "fpslimit = 25\n");
    const SettingsFile::Reader read = engineSettingsReader(engine_);
    for (const char* name : {"fifo.cfg", "folder.cfg"}) {
        SCOPED_TRACE(name);
        // Runs on another thread so that a blocked read shows up as a failure and not as a hung
        // test. The result is true if the reader claims success or leaves any text, so false
        // proves both that it refused and that it returned nothing.
        auto reading = std::async(std::launch::async, [&read, name] {
            std::string text;
            return read(name, text) || !text.empty();
        });
        if (reading.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
            ADD_FAILURE() << "the read blocks";
            // Without a writer the get() below would wait for the blocked thread for ever.
            const int writer = open(name, O_WRONLY);  // lets a blocked open go on
            if (writer >= 0) close(writer);
        }
        EXPECT_FALSE(reading.get());
        EXPECT_NE(readFile("log.txt").find(std::string("Settings file ") + name +
                                           " is not a regular file; read as empty.\n"),
                  std::string::npos);
    }
    std::string text;
    EXPECT_TRUE(read("plain.cfg", text));
    EXPECT_EQ(text, "fpslimit = 25\n");
    EXPECT_FALSE(read("absent.cfg", text));
}

// The pulse moves by 0.5 a second, two seconds up and two down. What passes an end is cut, not
// reflected: 0.5 + 0.75 stops at 1, and the next second goes down to 0.5.
TEST(LoadingPicture, PulsesOverFourSecondsAndSitsWhereItShould)
{
    LoadingPulse pulse;
    EXPECT_FLOAT_EQ(pulse.advance(1.f), 0.5f);
    EXPECT_FLOAT_EQ(pulse.advance(1.5f), 1.f);  // clamps at the top and turns
    EXPECT_FLOAT_EQ(pulse.advance(1.f), 0.5f);
    EXPECT_FLOAT_EQ(pulse.advance(1.5f), 0.f);
    EXPECT_FLOAT_EQ(pulse.advance(0.5f), 0.25f);

    int x = 0, y = 0;
    // Centred across, (1024 - 400) / 2 = 312, and a quarter of the free height down, (768 - 100) /
    // 4 = 167.
    LoadingScreen::placement(false, 1024, 768, 400, 100, x, y);
    EXPECT_EQ(x, 312);
    EXPECT_EQ(y, 167);
    // The other placement keeps 30 pixels from the right and bottom edges: 1024 - 200 - 30 = 794
    // and 768 - 50 - 30 = 688.
    LoadingScreen::placement(true, 1024, 768, 200, 50, x, y);
    EXPECT_EQ(x, 794);
    EXPECT_EQ(y, 688);
}

class Logo : public ShellFixture {};

// Builds one logo screen before the picture exists, which must draw the text fallback without
// failing, and one after. The position follows from (800 - 300) / 2 = 250 and (600 - 100) / 4 =
// 125.
TEST_F(Logo, CentredInTheUpperHalfOrTheTextFallback)
{
    MessageBoard board;
    const MessageScreen messages(device_, board);
    {
        LogoScreen none(device_->getVideoDriver(), messages);
        EXPECT_FALSE(none.hasPicture());
        none.draw();
    }
    irr::video::IVideoDriver* driver = device_->getVideoDriver();
    irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(300, 100));
    image->fill(irr::video::SColor(128, 255, 0, 0));
    // Written only to create the materials folder, which the image writer needs.
    writeFile("materials/.keep", "");
    driver->writeImageToFile(image, "materials/logo.png");
    image->drop();
    LogoScreen logo(driver, messages);
    ASSERT_TRUE(logo.hasPicture());
    EXPECT_EQ(logo.position(), irr::core::position2di(250, 125));  // screen 800x600
    // The texture must be registered under this name and not only under its path.
    EXPECT_NE(driver->findTexture("kelvane_logo"), nullptr);
}

} // namespace

namespace {

using WindowDrag = ShellFixture;

// What the round does to the timer while the window is dragged, and whether
// the timer runs after the drop.
TEST_F(WindowDrag, TimerStandsStillDuringTheDragAndRunsOnAfterUnlessTheRoundStoppedIt)
{
    // What the round does between two updates of the same drag.
    enum class During { Nothing, RoundStops, RoundStarts };
    struct Case {
        const char* what;
        bool runningBefore;
        During during;
        bool runningAfter;
    } cases[] = {
        {"a running race", true, During::Nothing, true},
        {"a stopped timer (logo, waiting)", false, During::Nothing, false},
        {"the round stops the timer during the drag", true, During::RoundStops, false},
        {"the round starts the timer during the drag", false, During::RoundStarts, true},
    };
    for (const Case& c : cases) {
        WindowMovePause pause(engineTimer());
        c.runningBefore ? engineTimer().start() : engineTimer().stop();
        timer()->setTime(1000);
        // The first update of the drag stops the timer and has to remember whether it was running.
        pause.update(true);
        EXPECT_TRUE(timer()->isStopped()) << c.what;
        if (c.during == During::RoundStops) {
            engineTimer().stop();
            // The timer already stands still, so a stop by the round changes nothing that update()
            // could see. The round has to report it, or the release would start the timer again.
            pause.roundStoppedTimer();
        } else if (c.during == During::RoundStarts) {
            // Needs no report: the next update finds the timer running, stops it again and
            // remembers to start it on release.
            engineTimer().start();
        }
        pause.update(true);
        EXPECT_TRUE(timer()->isStopped()) << c.what << ": still dragged";
        EXPECT_EQ(timer()->getTime(), 1000u) << c.what;
        pause.update(false);
        EXPECT_EQ(!timer()->isStopped(), c.runningAfter) << c.what;
    }
}

} // namespace
