#include "ShellFixture.h"

#include "shell/DeviceChoice.h"
#include "shell/EventHandler.h"
#include "shell/FramePacer.h"
#include "shell/HostLink.h"
#include "shell/LoadingScreen.h"
#include "shell/LogoScreen.h"
#include "race/RaceBoat.h"
#include "shell/MessageScreen.h"
#include "shell/WindowMovePause.h"

#include <vector>

using namespace kelvane;
using namespace kelvane::testing;

namespace {

TEST(FramePacing, IntervalFromTheClampedLimit)
{
    const std::pair<unsigned, unsigned> cases[] = {{40, 25}, {100, 16}, {60, 16}, {5, 100}, {7, 100}, {10, 100}, {25, 40}};
    for (auto [fps, ms] : cases) EXPECT_EQ(frameIntervalMs(fps), ms) << fps;
}

class Pacing : public ShellFixture {};

TEST_F(Pacing, SleepsTheRestOfTheIntervalAndMeasuresTheFrame)
{
    std::vector<std::uint32_t> sleeps;
    FramePacer pacer(timer(), 25, [&](std::uint32_t ms) {
        sleeps.push_back(ms);
        if (!timer()->isStopped()) timer()->setTime(timer()->getTime() + ms);
    });
    timer()->setTime(1000);
    EXPECT_EQ(pacer.beginFrame(), 0.f);  // the first frame does not sleep
    timer()->setTime(1010);
    EXPECT_FLOAT_EQ(pacer.beginFrame(), 0.025f);
    timer()->setTime(1060);  // a slow frame: no sleep
    EXPECT_FLOAT_EQ(pacer.beginFrame(), 0.035f);
    EXPECT_EQ(sleeps, (std::vector<std::uint32_t>{15}));

    timer()->stop();  // a stopped timer sleeps a whole interval each frame
    pacer.beginFrame();
    pacer.beginFrame();
    EXPECT_EQ(sleeps.size(), 3u);
    EXPECT_EQ(sleeps.back(), 25u);
    EXPECT_EQ(pacer.lastDeltaMs(), 0u);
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
        forEachMessageLine(c.text, [](const MessageLine& l, void* out) {
            static_cast<std::vector<std::pair<std::string, int>>*>(out)->push_back({l.text, l.line});
        }, &got);
        EXPECT_EQ(got, c.lines) << c.text;
    }
    EXPECT_EQ(messageLineTop(600, 0), 90);
    EXPECT_EQ(messageLineTop(600, 1), 150);
    EXPECT_EQ(messageLineTop(600, 2), 210);
    EXPECT_EQ(messageLineTop(768, 0), 115);
}

TEST(StatusLines, TheEleventhLineOfAFrameIsDropped)
{
    clearStatusLines();
    gameFonts() = {};
    for (int i = 0; i < 11; ++i) addStatusLine("line " + std::to_string(i));
    ASSERT_EQ(statusLines().size(), 10u);
    EXPECT_EQ(statusLines().back(), "line 9");
    drawStatusLines();  // no font here: still emptied for the next frame
    EXPECT_TRUE(statusLines().empty());
}

class CountingLink : public HostLink {
public:
    bool connected() const override { return up; }
    void connect() override { ++connects; }
    void playDemo(int digit) override { demos.push_back(digit); }
    bool up = false;
    int connects = 0;
    std::vector<int> demos;
};

irr::SEvent keyEvent(irr::EKEY_CODE key, bool down)
{
    irr::SEvent e{};
    e.EventType = irr::EET_KEY_INPUT_EVENT;
    e.KeyInput.Key = key;
    e.KeyInput.PressedDown = down;
    return e;
}

class Keys : public ShellFixture {};

TEST_F(Keys, EachKeyActsOncePerPress)
{
    EventHandler events;
    CountingLink link;
    events.setHostLink(&link);
    round().courseCount = 5;
    round().state = RoundState::Racing;

    EXPECT_TRUE(events.OnEvent(keyEvent(irr::KEY_KEY_3, true)));
    EXPECT_TRUE(events.OnEvent(keyEvent(irr::KEY_KEY_3, true)));  // held: auto-repeat
    EXPECT_EQ(link.demos, std::vector<int>{3});
    EXPECT_EQ(round().state, RoundState::NewCourse);
    EXPECT_EQ(round().nextCourseIndex, 3);
    EXPECT_TRUE(events.OnEvent(keyEvent(irr::KEY_KEY_3, false)));
    EXPECT_TRUE(events.OnEvent(keyEvent(irr::KEY_KEY_3, true)));
    EXPECT_EQ(link.demos.size(), 2u);

    EXPECT_TRUE(events.OnEvent(keyEvent(irr::KEY_KEY_C, true)));
    EXPECT_EQ(link.connects, 1);
    link.up = true;
    events.OnEvent(keyEvent(irr::KEY_KEY_C, false));
    events.OnEvent(keyEvent(irr::KEY_KEY_C, true));
    EXPECT_EQ(link.connects, 1);  // a live link is left alone

    const bool ramps = allRampsActivated();
    events.OnEvent(keyEvent(irr::KEY_KEY_R, true));
    EXPECT_NE(allRampsActivated(), ramps);
    allRampsActivated() = false;

    EXPECT_TRUE(events.OnEvent(keyEvent(irr::KEY_KEY_X, true)));  // kept from the scene's camera
    EXPECT_FALSE(quitRequested());
    EXPECT_TRUE(events.OnEvent(keyEvent(irr::KEY_ESCAPE, true)));
    EXPECT_TRUE(quitRequested());
}

TEST_F(Keys, KeysDuringACourseLoadWaitForItsEnd)
{
    EventHandler events;
    CountingLink link;
    events.setHostLink(&link);
    bool loading = true;
    events.setBusy([&] { return loading; });
    round().courseCount = 5;
    round().state = RoundState::Racing;

    events.OnEvent(keyEvent(irr::KEY_KEY_2, true));
    events.OnEvent(keyEvent(irr::KEY_KEY_C, true));
    events.replayDeferredKeys();  // still loading: nothing yet
    EXPECT_TRUE(link.demos.empty());
    EXPECT_EQ(link.connects, 0);
    EXPECT_EQ(round().state, RoundState::Racing);

    EXPECT_TRUE(events.OnEvent(keyEvent(irr::KEY_ESCAPE, true)));  // quitting never waits
    EXPECT_TRUE(quitRequested());

    loading = false;
    events.replayDeferredKeys();
    EXPECT_EQ(link.demos, std::vector<int>{2});
    EXPECT_EQ(link.connects, 1);
    EXPECT_EQ(round().state, RoundState::NewCourse);
    events.replayDeferredKeys();  // each key acts once
    EXPECT_EQ(link.demos.size(), 1u);
}

TEST_F(Keys, EngineLogLinesGoToTheLog)
{
    EventHandler events;
    irr::SEvent e{};
    e.EventType = irr::EET_LOG_TEXT_EVENT;
    e.LogEvent.Text = "Loaded texture";
    EXPECT_TRUE(events.OnEvent(e));
    irr::SEvent mouse{};
    mouse.EventType = irr::EET_MOUSE_INPUT_EVENT;
    EXPECT_TRUE(events.OnEvent(mouse));
    EXPECT_NE(readFile("log.txt").find("irr: Loaded texture\n"), std::string::npos);
}

TEST(DriverChoiceTable, RenderSystemValues)
{
    struct Case {
        const char* value;
        irr::video::E_DRIVER_TYPE driver;
        bool retry;
    };
    const Case cases[] = {
        {"opengl", irr::video::EDT_OPENGL, false},
        {"direct3d9", irr::video::EDT_OPENGL, true},
        {"OpenGL", kSoftwareDriver, false},  // exact comparison
        {"direct3d8", kSoftwareDriver, false},
        {"", kSoftwareDriver, false},
    };
    for (const Case& c : cases) {
        DriverChoice d = chooseDriver(c.value);
        EXPECT_EQ(d.first, c.driver) << c.value;
        EXPECT_EQ(d.retryOnSoftware, c.retry) << c.value;
    }
}

TEST(LoadingPicture, PulsesOverFourSecondsAndSitsWhereItShould)
{
    LoadingPulse pulse;
    EXPECT_FLOAT_EQ(pulse.advance(1.f), 0.5f);
    EXPECT_FLOAT_EQ(pulse.advance(1.5f), 1.f);  // clamps at the top and turns
    EXPECT_FLOAT_EQ(pulse.advance(1.f), 0.5f);
    EXPECT_FLOAT_EQ(pulse.advance(1.5f), 0.f);
    EXPECT_FLOAT_EQ(pulse.advance(0.5f), 0.25f);

    int x = 0, y = 0;
    LoadingScreen::placement(false, 1024, 768, 400, 100, x, y);
    EXPECT_EQ(x, 312);
    EXPECT_EQ(y, 167);
    LoadingScreen::placement(true, 1024, 768, 200, 50, x, y);
    EXPECT_EQ(x, 794);
    EXPECT_EQ(y, 688);
}

class Logo : public ShellFixture {};

TEST_F(Logo, CentredInTheUpperHalfOrTheTextFallback)
{
    {
        LogoScreen none;
        EXPECT_FALSE(none.hasPicture());
        none.draw();
    }
    irr::video::IVideoDriver* driver = device_->getVideoDriver();
    irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(300, 100));
    image->fill(irr::video::SColor(128, 255, 0, 0));
    writeFile("materials/.keep", "");
    driver->writeImageToFile(image, "materials/logo.png");
    image->drop();
    LogoScreen logo;
    ASSERT_TRUE(logo.hasPicture());
    EXPECT_EQ(logo.position(), irr::core::position2di(250, 125));  // screen 800x600
    EXPECT_NE(driver->findTexture("kelvane_logo"), nullptr);
}

} // namespace

namespace {

using WindowDrag = ShellFixture;

// What the round does to the timer while the window is dragged, and whether
// the timer runs after the drop.
TEST_F(WindowDrag, TimerStandsStillDuringTheDragAndRunsOnAfterUnlessTheRoundStoppedIt)
{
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
        WindowMovePause pause;
        c.runningBefore ? startEngineTimer() : stopEngineTimer();
        timer()->setTime(1000);
        pause.update(true);
        EXPECT_TRUE(timer()->isStopped()) << c.what;
        if (c.during == During::RoundStops) {
            stopEngineTimer();
            pause.roundStoppedTimer();
        } else if (c.during == During::RoundStarts) {
            startEngineTimer();
        }
        pause.update(true);
        EXPECT_TRUE(timer()->isStopped()) << c.what << ": still dragged";
        EXPECT_EQ(timer()->getTime(), 1000u) << c.what;
        pause.update(false);
        EXPECT_EQ(!timer()->isStopped(), c.runningAfter) << c.what;
    }
}

} // namespace
