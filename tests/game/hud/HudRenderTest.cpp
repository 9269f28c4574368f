// The HUD drawn by the OpenGL driver over a plain sky-and-lake background,
// from the game folder's own bar pictures and font; the screenshots are kept
// for a look and their pixels checked where the markers and the fill must be.
// Runs under a virtual X server (see CMakeLists.txt).

#include "game/engine/EngineContext.h"
#include "game/hud/HUDOverlay.h"
#include "game/hud/PointCounter.h"
#include "game/hud/NitroTank.h"
#include "game/core/Log.h"
#include "game/core/Round.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kelvane;
using namespace irr;

namespace {

class HudRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        char cwd[4096];
        oldDir_ = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
        ASSERT_EQ(chdir(KELVANE_TEST_GAME_DIR), 0);
        ASSERT_EQ(access("hud/purple_middle.png", R_OK), 0) << "build the game's data files first";

        SIrrlichtCreationParameters params;
        params.DriverType = video::EDT_OPENGL;
        params.WindowSize = core::dimension2du(1024, 768);
        params.Doublebuffer = false;  // the screenshot reads the front buffer
        device_ = createDeviceEx(params);
        ASSERT_NE(device_, nullptr);
        engine_.set(device_);
        device_->getTimer()->setTime(0);
    }

    void TearDown() override
    {
        hud_.reset();
        engine_.set(nullptr);
        if (device_) device_->drop();
        if (!oldDir_.empty() && chdir(oldDir_.c_str()) != 0) return;
    }

    // One frame at `ms`: bright sky over a dark lake, then the HUD; the
    // screenshot is written to `name` in the test's build folder.
    video::IImage* frame(u32 ms, const char* name)
    {
        video::IVideoDriver* driver = device_->getVideoDriver();
        device_->run();
        device_->getTimer()->setTime(ms);
        driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
        driver->draw2DRectangle(core::recti(0, 0, 1024, 420), video::SColor(255, 120, 170, 230),
                                video::SColor(255, 120, 170, 230), video::SColor(255, 235, 240, 245),
                                video::SColor(255, 235, 240, 245));
        driver->draw2DRectangle(video::SColor(255, 18, 40, 58), core::recti(0, 420, 1024, 768));
        hud_->simulate(ms);
        hud_->draw();
        hud::creditPoints(hud_->pointCounter(), round_.creditedPoints, round_.roundScore);  // as the frame does
        driver->endScene();
        video::IImage* shot = driver->createScreenShot();
        if (shot) driver->writeImageToFile(shot, (std::string(KELVANE_TEST_SHOT_DIR) + "/" + name).c_str());
        return shot;
    }

    static bool near(video::SColor c, int r, int g, int b, int tolerance = 12)
    {
        return std::abs(int(c.getRed()) - r) <= tolerance && std::abs(int(c.getGreen()) - g) <= tolerance &&
               std::abs(int(c.getBlue()) - b) <= tolerance;
    }

    HUDOverlay& createHud()
    {
        hud_ = std::make_unique<HUDOverlay>(HUDResources::fromEngine(engine_));
        return *hud_;
    }

    Round& round() { return round_; }

    Round round_;
    EngineContext engine_;
    IrrlichtDevice* device_ = nullptr;
    std::unique_ptr<HUDOverlay> hud_;
    std::string oldDir_;
};

TEST_F(HudRenderTest, BarsShowTheirValuesAgainstTheThresholds)
{
    HUDOverlay& hud = createHud();
    ASSERT_TRUE(hud.leftBar().picturesOk());
    ASSERT_TRUE(hud.rightBar().picturesOk());
    ASSERT_TRUE(hud.targetBar().picturesOk());
    ASSERT_TRUE(hud.hasFont());

    // Purple at its threshold (red marker), yellow at 40 % of its threshold,
    // the target at 1.2 times its threshold; 12 points.
    hud.setBarThreshold(FeedbackBar::Left, 0.4f);
    hud.setBarValue(FeedbackBar::Left, 0.4f);
    hud.setBarThreshold(FeedbackBar::Right, 0.5f);
    hud.setBarValue(FeedbackBar::Right, 0.2f);
    hud.setBarThreshold(FeedbackBar::Target, 0.3f);
    hud.setBarValue(FeedbackBar::Target, 0.36f);
    hud.setPointCounter(12);
    video::IImage* high = frame(1000, "hud_render_high.png");
    ASSERT_NE(high, nullptr);

    const hud::PixelRect left = hud.leftBar().rect();
    const hud::PixelRect right = hud.rightBar().rect();
    const hud::PixelRect target = hud.targetBar().rect();
    const int leftMarker = left.top + int(left.height() * 0.3f);
    // Marker rows: red at the top row of the left marker, grey on the right.
    EXPECT_TRUE(near(high->getPixel((left.left + left.right) / 2, leftMarker), 255, 0, 0));
    EXPECT_TRUE(near(high->getPixel((right.left + right.right) / 2, leftMarker), 75, 75, 75));
    // The target bar's markers (at 70 % of half its width) are grey; the bar
    // reaches past them, so the background is covered just outside them.
    const int centre = target.left + target.width() / 2;
    const int m = int(target.width() * 0.7f * 0.5f);
    EXPECT_TRUE(near(high->getPixel(centre - m - 3, target.top + 26), 75, 75, 75));
    const video::SColor lake(255, 18, 40, 58);
    EXPECT_NE(high->getPixel(centre + m + 12, target.top + 40), lake);
    // Far beyond the fill the lake shows.
    EXPECT_EQ(high->getPixel(target.left + 2, target.top + 40), lake);
    high->drop();
    EXPECT_EQ(round().roundScore, 12u);

    // Everything low: side bars keep 32 pixels, target markers turn red.
    hud.setBarValue(FeedbackBar::Left, 0.f);
    hud.setBarValue(FeedbackBar::Right, 0.f);
    hud.setBarValue(FeedbackBar::Target, 0.f);
    video::IImage* low = frame(2000, "hud_render_low.png");
    ASSERT_NE(low, nullptr);
    EXPECT_TRUE(near(low->getPixel((left.left + left.right) / 2, leftMarker), 75, 75, 75));
    EXPECT_TRUE(near(low->getPixel(centre - m - 3, target.top + 26), 255, 0, 0));
    EXPECT_TRUE(near(low->getPixel(centre + m + 2, target.top + 26), 255, 0, 0));
    // The side bar's empty part shows the sky; its last 32 pixels are drawn.
    EXPECT_NE(low->getPixel((left.left + left.right) / 2, left.bottom - 20), lake);
    low->drop();
}

// The names of the pictures drawn, in order.
class NamingPainter : public HUDPainter {
public:
    void drawPicture(video::ITexture* texture, int, int, int, int) override
    {
        drawn.push_back(texture->getName().getPath().c_str());
    }
    void drawGradient(const hud::PixelRect&, video::SColor, video::SColor) override {}
    void drawText(gui::IGUIFont*, const wchar_t*, const hud::PixelRect&, video::SColor) override {}
    std::vector<std::string> drawn;
};

// A copy of the game folder's nitro pictures in a folder of this process's
// own, which the engine's file system then reads; a case takes pictures away.
class NitroPictures : public HudRenderTest {
protected:
    void SetUp() override
    {
        HudRenderTest::SetUp();
        if (IsSkipped()) return;
        dir_ = std::filesystem::temp_directory_path() / ("kelvane-nitro-" + std::to_string(getpid()));
        logFile_ = (dir_ / "log.txt").string();
        std::filesystem::create_directories(dir_);
        resetLogForTests(logFile_.c_str());
    }
    void TearDown() override
    {
        if (!dir_.empty()) {
            resetLogForTests(logFile_.c_str());
            std::filesystem::remove_all(dir_);
        }
        HudRenderTest::TearDown();
    }

    void usePictures(const std::vector<std::string>& without)
    {
        namespace fs = std::filesystem;
        fs::remove_all(dir_ / "hud");
        fs::create_directories(dir_ / "hud");
        for (const fs::directory_entry& e : fs::directory_iterator(fs::path(KELVANE_TEST_GAME_DIR) / "hud")) {
            const std::string name = "hud/" + e.path().filename().string();
            if (name.rfind("hud/nitro", 0) != 0) continue;
            bool skip = false;
            for (const std::string& w : without) skip = skip || w == name;
            if (!skip) fs::copy_file(e.path(), dir_ / name);
        }
        device_->getVideoDriver()->removeAllTextures();
        device_->getFileSystem()->changeWorkingDirectoryTo(dir_.c_str());
    }

    std::string log() const
    {
        std::ifstream in(logFile_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path dir_;
    std::string logFile_;
};

TEST_F(NitroPictures, WithoutAnyOfItsFivePicturesTheTankCountsButIsNeverDrawn)
{
    HUDOverlay& hud = createHud();
    const char* const pictures[] = {"", "hud/nitro-back.png", "hud/nitro-front.png", "hud/nitro-mask.png",
                                    "hud/nitro-contents.png", "hud/nitro-contents-full.png"};
    for (const char* missing : pictures) {
        SCOPED_TRACE(*missing ? missing : "all there");
        usePictures({missing});
        const std::size_t logged = log().size();
        auto painter = std::make_shared<NamingPainter>();
        NitroTank tank(device_->getVideoDriver(), hud.rightBar(), painter, nullptr);
        const bool whole = !*missing;
        EXPECT_EQ(tank.ready(), whole);
        EXPECT_EQ(log().find("Error preparing nitro tank.\n", logged) != std::string::npos, !whole);
        tank.addTicks(30);
        EXPECT_TRUE(tank.isFull()) << "the tank counts all the same";
        tank.step(0.025f);
        tank.draw();
        EXPECT_EQ(painter->drawn.size(), whole ? 3u : 0u);
        // A ramp's boost uses it up in five seconds, seen or not; then the
        // time limit drops what is not a full tank.
        tank.beginEmptying();
        for (int i = 0; i < 210; ++i) tank.step(0.025f);
        EXPECT_FALSE(tank.isFull());
        EXPECT_EQ(tank.count().ticks, 0u);
        tank.addTicks(10);
        for (int i = 0; i < 110; ++i) tank.step(0.025f);
        EXPECT_EQ(tank.count().ticks, 0u) << "dropped after 2.5 s without a reward";
        if (video::ITexture* liquid = device_->getVideoDriver()->findTexture("nitro_rendered")) {
            EXPECT_FALSE(liquid->hasMipMaps()) << "written every frame and drawn 1:1: no mip levels to rebuild";
        }
    }
}

TEST_F(NitroPictures, AMissingBannerFrameLeavesItAndTheLaterOnesUndrawnButTheBannerFlies)
{
    struct Case {
        int missing;  // 1..15, 0 none
        int loaded;
    };
    for (const Case c : {Case{0, 15}, Case{1, 0}, Case{5, 4}, Case{15, 14}}) {
        SCOPED_TRACE(c.missing);
        usePictures({c.missing ? "hud/nitro" + std::to_string(c.missing) + ".png" : ""});
        auto painter = std::make_shared<NamingPainter>();
        NitroBanner banner(device_->getVideoDriver(), painter, nullptr);
        EXPECT_EQ(banner.framesLoaded(), c.loaded);
        banner.start();
        int steps = 0;
        for (; steps < 400 && (steps == 0 || banner.flight().active); ++steps) {
            banner.step(0.01f);
            banner.draw();
        }
        EXPECT_FALSE(banner.flight().active) << "in, frames, out";
        std::vector<std::string> frames;
        for (const std::string& name : painter->drawn)
            if (frames.empty() || frames.back() != name) frames.push_back(name);
        EXPECT_EQ(static_cast<int>(frames.size()), std::min(c.loaded, 15));
        for (const std::string& name : frames)
            EXPECT_LT(std::stoi(name.substr(name.find("nitroBoost") + 10)), c.missing ? c.missing : 16) << name;
    }
}

} // namespace
