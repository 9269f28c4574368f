/*
 * Runs a whole HUD on a null device and checks what it draws and what it feeds to its clients. A
 * test makes the HUD, sends it numbers and calls frameAt, which clears the painter's record, sets
 * the timer, simulates, draws and credits the counter to the round. The painter thus holds the
 * latest frame, while the clients keep their numbers from all frames. The nitro fakes write into
 * the painter's record too, which lets one list show the order of nitro steps and drawing.
 */
#include "HudFixture.h"

#include "game/feedback/NumberFeeder.h"

#include <cmath>

using namespace kelvane;
using namespace kelvane::testing;
using kelvane::hud::PixelRect;

namespace {

using HUDOverlayTest = HudFixture;

TEST_F(HUDOverlayTest, LaysTheBarsOutForTheScreen)
{
    HUDOverlay& hud = makeHud();
    EXPECT_EQ(fontAskedFor_, "trebuchet24.xml");
    // On 640 x 480 the margin is 12 and the side pictures are 40 wide, so the left bar ends at 52.
    // The target bar starts one margin later, at 64, and its top is 468 - 48 = 420.
    EXPECT_EQ(hud.leftBar().rect(), (PixelRect{12, 12, 52, 468}));
    EXPECT_EQ(hud.rightBar().rect(), (PixelRect{588, 12, 628, 468}));
    EXPECT_EQ(hud.targetBar().rect(), (PixelRect{64, 420, 576, 468}));
    EXPECT_EQ(hud.targetBar().getRect(), irr::core::recti(64, 420, 576, 468));
    EXPECT_EQ(hud.targetBar().colour(), 0);
}

// Each bar's client number, frame by frame, for what the feeder sent.
TEST_F(HUDOverlayTest, BarsSmoothTheirNumbersAndFeedTheirBoats)
{
    struct Frame {
        // Timer time, not a duration; the step is the difference from the frame before, or from
        // the HUD's making.
        irr::u32 ms;
        float client;
    };
    struct Case {
        const char* name;
        FeedbackBar bar;
        float value, threshold;
        std::vector<Frame> frames;
    };
    // The HUD is made at 1000 ms; shown values start at 0 against 0.125.
    const Case cases[] = {
        {"left bar above its threshold", FeedbackBar::Left, 0.25f, 0.125f,
         {{1250, 0.f}, {1500, 0.5f}, {3000, 1.f}}},
        {"right bar below", FeedbackBar::Right, 0.05f, 0.2f, {{2000, -0.75f}, {2010, -0.75f}}},
        {"target bar at its threshold", FeedbackBar::Target, 0.5f, 0.5f, {{1100, -1.f + 0.1f / 0.2f}, {1600, 0.f}}},
        {"no time passes", FeedbackBar::Target, 0.5f, 0.5f, {{1000, -1.f}, {1000, -1.f}}},
        {"after a pause the bar jumps", FeedbackBar::Left, 0.1f, 0.4f, {{1500, -0.75f}}},
        {"target threshold 0 fills the bar", FeedbackBar::Target, 0.f, 0.f, {{1250, -1.f}, {1750, 1.f}}},
        {"side threshold 0 is ignored", FeedbackBar::Left, 0.25f, 0.f, {{2000, 1.f}}},
        {"nothing arrived", FeedbackBar::Right, -1.f, -1.f, {{2000, -1.f}}},
    };
    // First case: 250 ms covers half the way, so the value shows 0.125 against 0.125 and the
    // client gets 0. The next 250 ms halves the rest, 0.1875 / 0.125 = 1.5, giving 0.5. The long
    // third frame reaches 0.25 / 0.125 = 2, giving 1.
    for (const Case& c : cases) {
        // The timer goes back before the HUD is made, because the HUD counts from its making and
        // the last case may have left the timer at 3000.
        setTime(1000);
        HUDOverlay& hud = makeHud();
        RecordingClient left, target, right;
        hud.setBarClients(&left, &target, &right);
        FeedbackDisplay& display = hud;
        display.setBarThreshold(c.bar, c.threshold);
        display.setBarValue(c.bar, c.value);
        RecordingClient& fed = c.bar == FeedbackBar::Left ? left : c.bar == FeedbackBar::Right ? right : target;
        for (const Frame& f : c.frames) {
            frameAt(f.ms);
            // Stops the test here, since back() on an empty vector is undefined.
            ASSERT_FALSE(fed.fed.empty()) << c.name;
            EXPECT_NEAR(fed.fed.back(), f.client, 1e-5) << c.name << " at " << f.ms;
        }
        // Every bar feeds its own client once per frame.
        for (RecordingClient* client : {&left, &target, &right})
            EXPECT_EQ(client->fed.size(), c.frames.size()) << c.name;
    }
}

TEST_F(HUDOverlayTest, ClientsCanBeReplacedAndDetached)
{
    HUDOverlay& hud = makeHud();
    RecordingClient first, second;
    // One client may serve several bars; it then gets a number from each of the three in a single
    // frame.
    hud.setBarClients(&first, &first, &first);
    frameAt(1100);
    hud.setBarClients(nullptr, &second, nullptr);
    frameAt(1200);
    EXPECT_EQ(first.fed.size(), 3u);
    EXPECT_EQ(second.fed.size(), 1u);
}

TEST_F(HUDOverlayTest, AMissingPictureLeavesThatBarUndrawnButItsBoatFed)
{
    struct Case {
        const char* picture;
        FeedbackBar bar;
        PixelRect target;  // where the target bar goes then
    };
    // One absent piece takes out its whole bar. Without a left bar the target bar starts at the
    // margin, 12, in place of 64; without a right bar it ends at 628 in place of 576.
    const Case cases[] = {
        {"hud/purple_top.png", FeedbackBar::Left, {12, 420, 576, 468}},
        {"hud/purple_middle.png", FeedbackBar::Left, {12, 420, 576, 468}},
        {"hud/yellow_bottom.png", FeedbackBar::Right, {64, 420, 628, 468}},
        {"hud/green_left.png", FeedbackBar::Target, {0, 0, 0, 0}},
        {"hud/green_right.png", FeedbackBar::Target, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The old HUD goes first, because addAllPictures drops and replaces the textures it was
        // made with. That call also brings back the picture the previous case removed.
        hud_.reset();
        addAllPictures();
        removePicture(c.picture);
        HUDOverlay& hud = makeHud();
        RecordingClient left, target, right;
        hud.setBarClients(&left, &target, &right);
        frameAt(1100);

        const HUDBar& missing = hud.bar(c.bar);
        EXPECT_FALSE(missing.picturesOk()) << c.picture;
        EXPECT_TRUE(missing.rect().isEmpty()) << c.picture;
        const std::string colour = c.bar == FeedbackBar::Left ? "purple" : c.bar == FeedbackBar::Right ? "yellow" : "green";
        EXPECT_TRUE(painter_->pictures(colour).empty()) << c.picture;
        // The boats race on whatever the pictures: every bar feeds its own.
        for (RecordingClient* client : {&left, &target, &right}) EXPECT_EQ(client->fed.size(), 1u) << c.picture;
        EXPECT_EQ(hud.targetBar().rect(), c.target) << c.picture;
        // Four markers with all bars (two on the target bar); the missing bar's go.
        EXPECT_EQ(painter_->of(DrawCall::Gradient).size(), c.bar == FeedbackBar::Target ? 2u : 3u) << c.picture;
    }
}

TEST_F(HUDOverlayTest, APictureWithoutASizeCountsAsMissing)
{
    // Replaces the good picture, so the lookup still returns a texture and the size alone has to
    // rule it out.
    addPicture("hud/yellow_middle.png", 0, 0);
    HUDOverlay& hud = makeHud();
    EXPECT_FALSE(hud.rightBar().picturesOk());
    EXPECT_TRUE(hud.rightBar().rect().isEmpty());
    frameAt(1100);
    EXPECT_TRUE(painter_->pictures("yellow").empty());
}

TEST_F(HUDOverlayTest, DrawsPiecesAndMarkersInTheirColours)
{
    HUDOverlay& hud = makeHud();
    hud.setBarThreshold(FeedbackBar::Left, 0.4f);
    hud.setBarValue(FeedbackBar::Left, 0.4f);
    hud.setBarThreshold(FeedbackBar::Target, 0.4f);
    hud.setBarValue(FeedbackBar::Target, 0.4f);
    // The right bar keeps its default threshold: 0.1 / 0.125 = 0.8, below 1.
    hud.setBarValue(FeedbackBar::Right, 0.1f);
    // A full second after the making, the shown numbers have reached their targets, so the pixels
    // below can be exact.
    frameAt(2000);

    // Left bar at its threshold: 70 % full, the red marker at the fill edge.
    const std::vector<DrawCall> purple = painter_->pictures("purple");
    ASSERT_GE(purple.size(), 3u);
    EXPECT_EQ(purple.front().what, "hud/purple_top.png");
    EXPECT_EQ(purple.front().rect, (PixelRect{12, 12 + 136, 52, 12 + 136 + 16}));  // trunc(456 * 0.3) = 136
    EXPECT_EQ(purple.back().what, "hud/purple_bottom.png");
    EXPECT_EQ(purple.back().rect.bottom, 468);

    const std::vector<DrawCall> markers = painter_->of(DrawCall::Gradient);
    ASSERT_EQ(markers.size(), 4u);  // target (2), left, right
    const irr::video::SColor red(255, 255, 0, 0), darkRed(255, 150, 0, 0);
    const irr::video::SColor grey(255, 75, 75, 75), black(255, 0, 0, 0);
    // The target bar at its threshold: grey markers at the bar's ends.
    const std::vector<DrawCall> green = painter_->pictures("green");
    ASSERT_GE(green.size(), 2u);
    // The bar's centre is 320 and its threshold half is 179, so the left marker's inner edge is at
    // 141. The markers come in drawing order, target bar first.
    EXPECT_EQ(markers[0].rect, (PixelRect{320 - 179 - 5, 445, 320 - 179, 468}));  // trunc(512 * 0.35) = 179
    EXPECT_EQ(markers[0].rect.right, green.front().rect.left);
    EXPECT_EQ(markers[1].rect.left, green.back().rect.right);
    EXPECT_EQ(markers[0].top, grey);
    EXPECT_EQ(markers[0].bottom, black);
    EXPECT_EQ(markers[2].rect, (PixelRect{25, 148, 40, 153}));
    EXPECT_EQ(markers[2].top, red);
    EXPECT_EQ(markers[2].bottom, darkRed);
    // Right bar below its threshold: grey.
    EXPECT_EQ(markers[3].top, grey);
}

TEST_F(HUDOverlayTest, PointCounterCreditsTheRoundAndDrawsCentredInTheTargetBar)
{
    struct Step {
        unsigned counter;
        std::uint32_t score;
    };
    const Step steps[] = {{0, 0}, {10, 10}, {7, 10}, {9, 12}};
    HUDOverlay& hud = makeHud();
    irr::u32 ms = 1000;
    for (const Step& s : steps) {
        hud.setPointCounter(s.counter);
        frameAt(ms += 20);
        EXPECT_EQ(round().roundScore, s.score) << s.counter;
    }
    // The record holds the last frame alone: the shadow, then the text over it. Both show the
    // counter, 9, and not the score, 12.
    const std::vector<DrawCall> texts = painter_->of(DrawCall::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].what, "9");
    EXPECT_EQ(texts[0].rect, (PixelRect{2, 447, 642, 470}));
    EXPECT_EQ(texts[0].top, irr::video::SColor(127, 0, 0, 0));
    EXPECT_EQ(texts[1].what, "9");
    EXPECT_EQ(texts[1].rect, (PixelRect{0, 445, 640, 468}));
    EXPECT_EQ(texts[1].top, irr::video::SColor(255, 255, 255, 255));
    // Drawn after the bars.
    EXPECT_EQ(painter_->calls.back().kind, DrawCall::Text);
}

TEST_F(HUDOverlayTest, WithoutTheFontTheScoreStillGrows)
{
    HUDOverlay& hud = makeHud(false);
    EXPECT_FALSE(hud.hasFont());
    hud.setPointCounter(4);
    frameAt(1100);
    // Crediting reads the HUD's counter and does not depend on the text being drawn.
    EXPECT_EQ(round().roundScore, 4u);
    EXPECT_TRUE(painter_->of(DrawCall::Text).empty());
}

TEST_F(HUDOverlayTest, CreditedPointsCarryOverToANewHudAndRound)
{
    makeHud().setPointCounter(5);
    frameAt(1100);
    // Clears the score but leaves creditedPoints at 5. That number lives in the round and outlasts
    // the HUD, so a new HUD's counter of 8 adds 3 and not 8.
    round().roundScore = 0;  // a new round
    makeHud().setPointCounter(8);
    frameAt(1200);
    EXPECT_EQ(round().roundScore, 3u);
}

TEST_F(HUDOverlayTest, BoatColourSwitchesTheTargetBarPicturesKeepingItsPlace)
{
    HUDOverlay& hud = makeHud();
    hud.setBoatColour(1);
    EXPECT_EQ(hud.targetBar().colour(), 1);
    EXPECT_EQ(hud.targetBar().rect(), (PixelRect{64, 420, 576, 468}));
    frameAt(1100);
    EXPECT_TRUE(painter_->pictures("green").empty());
    EXPECT_FALSE(painter_->pictures("blue").empty());

    // Blue pictures gone: the bar is not drawn until green, but its boat is
    // fed all along, so the race goes on.
    removePicture("hud/blue_middle.png");
    RecordingClient boat;
    hud.setBarClients(nullptr, &boat, nullptr);
    hud.setBarThreshold(FeedbackBar::Target, 0.25f);
    hud.setBarValue(FeedbackBar::Target, 0.5f);
    // The colour is already 1, yet the call must look the pictures up again, or the bar would keep
    // using the texture just dropped. No frame may run between the removal and this call.
    hud.setBoatColour(1);
    frameAt(1200);
    EXPECT_TRUE(painter_->pictures("blue").empty());
    ASSERT_EQ(boat.fed.size(), 1u);
    frameAt(2200);
    ASSERT_EQ(boat.fed.size(), 2u);
    EXPECT_FLOAT_EQ(boat.fed.back(), 1.f) << "the value is twice its threshold";
    hud.setBoatColour(0);
    frameAt(2300);
    EXPECT_FALSE(painter_->pictures("green").empty());
    EXPECT_EQ(boat.fed.size(), 3u);
    // The rectangle survives the time without pictures, so the bar returns to the same place.
    EXPECT_EQ(hud.targetBar().rect(), (PixelRect{64, 420, 576, 468}));
}

TEST_F(HUDOverlayTest, TargetBarStartsInTheCurrentColourMode)
{
    setColourMode(1);
    HUDOverlay& blue = makeHud();
    EXPECT_EQ(blue.targetBar().colour(), 1);
    frameAt(1100);
    EXPECT_FALSE(painter_->pictures("blue").empty());

    // Made in blue without blue pictures, it is laid out once green arrives.
    removePicture("hud/blue_left.png");
    // makeHud replaces the fixture's HUD, so the reference from the first call is dead from here
    // on.
    HUDOverlay& late = makeHud();
    EXPECT_TRUE(late.targetBar().rect().isEmpty());
    late.setBoatColour(0);
    EXPECT_EQ(late.targetBar().rect(), (PixelRect{64, 420, 576, 468}));
}

// Fakes of the nitro objects that write their calls into the painter's record.
class FakeTank : public INitroTank {
public:
    explicit FakeTank(RecordingPainter& log) : log_(log) {}
    void addTicks(unsigned ticks) override { note("addTicks " + std::to_string(ticks)); }
    // Written in tenths of a second, so that 2.5 reads as 25 in the record.
    void setTimeLimit(float seconds) override { note("setTimeLimit " + std::to_string(int(seconds * 10))); }
    bool isFull() const override { return full; }
    void beginEmptying() override { note("beginEmptying"); }
    void dropTicks() override { note("dropTicks"); }
    // Rounded to whole milliseconds, because 0.04f * 1000 cut to an int could come out as 39.
    void update(float seconds) override { note("tank " + std::to_string(int(std::lround(seconds * 1000)))); }
    bool full = false;

private:
    void note(const std::string& what) { log_.calls.push_back({DrawCall::Nitro, what, {}, {}, {}}); }
    RecordingPainter& log_;
};

class FakeBanner : public INitroBanner {
public:
    explicit FakeBanner(RecordingPainter& log) : log_(log) {}
    void start() override { log_.calls.push_back({DrawCall::Nitro, "start", {}, {}, {}}); }
    void update(float) override { log_.calls.push_back({DrawCall::Nitro, "banner", {}, {}, {}}); }

private:
    RecordingPainter& log_;
};

TEST_F(HUDOverlayTest, UpdatesNitroFirstThenTargetLeftRightAndPoints)
{
    HUDOverlay& hud = makeHud();
    hud.setNitro(std::make_unique<FakeTank>(*painter_), std::make_unique<FakeBanner>(*painter_));
    frameAt(1040);
    std::vector<std::string> order;
    for (const DrawCall& c : painter_->calls) {
        // The kind is tested before the name, since nitro steps and texts carry no picture name.
        // Gradients have an empty name and cannot be tied to a bar, so they become "marker" and
        // are skipped.
        std::string part = c.kind == DrawCall::Nitro ? c.what
                         : c.kind == DrawCall::Text  ? "points"
                         : c.what.find("green") != std::string::npos  ? "target"
                         : c.what.find("purple") != std::string::npos ? "left"
                         : c.what.find("yellow") != std::string::npos ? "right"
                                                                      : "marker";
        // Joins neighbouring repeats alone, so a bar drawn in two separate runs would appear twice
        // and fail the comparison.
        if (part == "marker" || (!order.empty() && order.back() == part)) continue;
        order.push_back(part);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"banner", "tank 40", "target", "left", "right", "points"}));
}

TEST_F(HUDOverlayTest, ForwardsTheNitroCalls)
{
    HUDOverlay& bare = makeHud();
    // Without a tank and a banner these calls must do nothing, and nitroFull must answer false.
    bare.addNitroTicks(3);
    bare.resetForNewCourse();
    bare.beginNitroEmptying();
    bare.startNitroBanner();
    EXPECT_FALSE(bare.nitroFull());

    auto tank = std::make_unique<FakeTank>(*painter_);
    // Taken before the move, because the HUD owns the tank afterwards; it stays valid while the
    // HUD keeps that tank.
    FakeTank& t = *tank;
    bare.setNitro(std::move(tank), std::make_unique<FakeBanner>(*painter_));
    painter_->calls.clear();
    FeedbackDisplay& display = bare;
    display.addNitroTicks(5);
    display.setNitroTimeLimit(2.5f);
    bare.beginNitroEmptying();
    bare.resetForNewCourse();
    bare.startNitroBanner();
    EXPECT_FALSE(bare.nitroFull());
    t.full = true;
    EXPECT_TRUE(bare.nitroFull());
    std::vector<std::string> calls;
    for (const DrawCall& c : painter_->calls) calls.push_back(c.what);
    // A new course reaches the tank as dropTicks, and the list shows that each call is passed on
    // once.
    EXPECT_EQ(calls, (std::vector<std::string>{"addTicks 5", "setTimeLimit 25", "beginEmptying", "dropTicks", "start"}));
}

// A feeder whose source is the test: the numbers are put into its samples.
class StubFeeder : public NumberFeeder {
public:
    void connect() override {}
    bool isConnected() const override { return true; }
    bool isPlayingBack() const override { return false; }
    void pump() override {}
    std::size_t pumpValues() override { return 0; }
};

TEST_F(HUDOverlayTest, AsTheFeedersDisplayItFeedsTheBoats)
{
    HUDOverlay hud(resources());
    setFeedbackDisplay(&hud);
    EXPECT_EQ(feedbackDisplay(), &hud);

    RecordingClient purple, trainee, yellow;
    hud.setBarClients(&purple, &trainee, &yellow);
    StubFeeder feeder;
    // The purple numbers reach the left client: 0.1 / 0.2 - 1 = -0.5. The target's ratio of 3 is
    // capped to 1. Yellow gets no sample, so the right bar stays on its defaults.
    feeder.purpleValue.put(0.1f);
    feeder.purpleThreshold.put(0.2f);
    feeder.targetValue.put(0.9f);
    feeder.targetThreshold.put(0.3f);
    feeder.rewardCount = 6;
    feeder.tick(0.f);
    setTime(2000);
    hud.update();
    EXPECT_FLOAT_EQ(purple.fed.back(), -0.5f);
    EXPECT_FLOAT_EQ(trainee.fed.back(), 1.f);
    EXPECT_FLOAT_EQ(yellow.fed.back(), -1.f);  // defaults: value 0 against 0.125
    EXPECT_EQ(hud.pointCounter(), 6u);
    EXPECT_EQ(round().roundScore, 6u);

    // The display is registered by plain pointer and this HUD is local, so it must be taken out
    // before the test ends.
    setFeedbackDisplay(nullptr);
    EXPECT_EQ(feedbackDisplay(), nullptr);
}

} // namespace
