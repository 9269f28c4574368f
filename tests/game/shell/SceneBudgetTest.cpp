// The frame budget on the frame: its levels carried out on the wakes' buffer
// and the render scale, each step logged; and the scaled scene stretched over
// the whole screen with what is drawn after it (the HUD) at the screen's own
// resolution.

#include "game/effects/WakeLayer.h"
#include "game/engine/SceneTarget.h"
#include "game/shell/SceneBudget.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace irr;
using namespace kelvane;

namespace {

struct Budgeted {
    SceneTarget target;
    WakeLayer* wakes = new WakeLayer(2);
    std::vector<std::string> lines;
    ~Budgeted() { wakes->drop(); }
    SceneBudget make(const RenderScale& scale, bool governed)
    {
        return SceneBudget(scale, governed, 25.f, qualityPreset(kQualityMedium), target, BudgetParts{wakes, nullptr},
                           [this](const std::string& line) { lines.push_back(line); });
    }
};

TEST(SceneBudget, SlowFramesStepThePictureDownAndEachStepIsLogged)
{
    const struct {
        const char* what;
        RenderScale scale;
        bool governed;
        float endScale;
        int endDivisor;
        std::size_t steps;
    } cases[] = {
        {"auto: the scale to 0.7, quarter wakes, small mirror images, the scale to 0.5", {true, 1.f}, true, 0.5f, 4, 7},
        {"a fixed scale stays; the wakes and the mirror images still step", {false, 0.8f}, true, 0.8f, 4, 2},
        {"frame_budget off: the preset's picture, slow or not", {true, 1.f}, false, 1.f, 2, 0},
        {"frame_budget off with a fixed scale: that scale", {false, 0.6f}, false, 0.6f, 2, 0},
    };
    for (const auto& c : cases) {
        Budgeted b;
        SceneBudget budget = b.make(c.scale, c.governed);
        // Just over the cap: one level a step.
        for (int frame = 0; frame < 400; ++frame) budget.frameDone(27.f);
        EXPECT_FLOAT_EQ(budget.scaler().scale(), c.endScale) << c.what;
        EXPECT_EQ(b.wakes->divisor(), c.endDivisor) << c.what;
        ASSERT_EQ(b.lines.size(), c.steps) << c.what;
        if (c.steps > 0) {
            EXPECT_EQ(b.lines.back(), c.scale.automatic ? "render scale 0.5 (frames 27 ms, cap 25 ms)"
                                                        : "water images 128 x 128 (frames 27 ms, cap 25 ms)")
                << c.what;
        }
    }
    // Four times the cap: a jump over the levels that cannot fit (its line
    // naming each part it changed), one step more to the cheapest picture;
    // then fast frames: back up, step by step, to the full picture.
    Budgeted b;
    SceneBudget budget = b.make({true, 1.f}, true);
    for (int frame = 0; frame < 400; ++frame) budget.frameDone(100.f);
    EXPECT_EQ(budget.level(), 7);
    EXPECT_EQ(b.wakes->divisor(), 4);
    EXPECT_EQ(b.lines, (std::vector<std::string>{
                           "render scale 0.6, quarter-resolution wakes, water images 128 x 128 (frames 100 ms, cap 25 ms)",
                           "render scale 0.5 (frames 100 ms, cap 25 ms)"}));
    for (int frame = 0; frame < 4000; ++frame) budget.frameDone(5.f);
    EXPECT_EQ(budget.level(), 0);
    EXPECT_FLOAT_EQ(budget.scaler().scale(), 1.f);
    EXPECT_EQ(b.wakes->divisor(), 2);
    EXPECT_EQ(b.lines.back(), "render scale 1.0 (frames 5 ms, cap 25 ms)");
}

TEST(SceneScaler, TheSceneFillsTheScreenAndWhatFollowsIsDrawnAtFullResolution)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    SIrrlichtCreationParameters p;
    p.DriverType = video::EDT_OPENGL;
    p.WindowSize = core::dimension2du(320, 240);
    p.Doublebuffer = false;  // the screenshot reads the front buffer
    IrrlichtDevice* device = createDeviceEx(p);
    ASSERT_NE(device, nullptr);
    device->getLogger()->setLogLevel(ELL_NONE);
    video::IVideoDriver* driver = device->getVideoDriver();
    scene::ISceneManager* smgr = device->getSceneManager();
    // A red wall over the left half of the view, top to bottom.
    scene::IMeshSceneNode* wall = smgr->addCubeSceneNode(10.f, nullptr, -1, core::vector3df(-5, 0, 20),
                                                         core::vector3df(0, 0, 0), core::vector3df(1, 10, 1));
    wall->setMaterialFlag(video::EMF_LIGHTING, false);
    smgr->getMeshManipulator()->setVertexColors(wall->getMesh(), video::SColor(255, 255, 0, 0));
    scene::ICameraSceneNode* camera = smgr->addCameraSceneNode(nullptr, core::vector3df(0, 0, 0), core::vector3df(0, 0, 20));
    camera->setAspectRatio(320.f / 240.f);

    SceneTarget target;
    auto scaler = std::make_unique<SceneScaler>(target);
    scaler->setScale(0.5f);
    driver->beginScene(true, true, video::SColor(255, 0, 0, 255));
    scaler->begin(driver);
    ASSERT_NE(scaler->picture(), nullptr);
    EXPECT_EQ(target.texture(), scaler->picture());
    EXPECT_EQ(scaler->picture()->getSize(), core::dimension2du(160, 120));
    smgr->drawAll();
    scaler->end(driver);
    EXPECT_EQ(target.texture(), nullptr);
    // The HUD's part: a one-pixel white line.
    driver->draw2DRectangle(video::SColor(255, 255, 255, 255), core::recti(200, 101, 300, 102));
    driver->endScene();
    video::IImage* shot = driver->createScreenShot();
    ASSERT_NE(shot, nullptr);
    // Stretched: the wall's edge in the middle of the screen, not of a corner of it.
    EXPECT_GT(shot->getPixel(60, 120).getRed(), 200u);
    EXPECT_LT(shot->getPixel(60, 120).getBlue(), 60u);
    EXPECT_LT(shot->getPixel(260, 120).getRed(), 40u);
    EXPECT_LT(shot->getPixel(170, 120).getRed(), 40u);
    EXPECT_GT(shot->getPixel(150, 120).getRed(), 200u);
    EXPECT_GT(shot->getPixel(60, 220).getRed(), 200u) << "the scene does not reach the bottom";
    // Sharp: the line's pixels white, the rows beside it the scene's.
    EXPECT_EQ(shot->getPixel(250, 101).getGreen(), 255u);
    EXPECT_LT(shot->getPixel(250, 100).getGreen(), 40u);
    EXPECT_LT(shot->getPixel(250, 102).getGreen(), 40u);
    shot->drop();

    // A step of the budget between frames: the next frame's picture has the
    // new scale's size and still fills the whole screen, the wall's edge in
    // the middle, not where the old picture's size would put it.
    for (float scale : {0.7f, 0.5f}) {
        scaler->setScale(scale);
        driver->beginScene(true, true, video::SColor(255, 0, 0, 255));
        scaler->begin(driver);
        ASSERT_NE(scaler->picture(), nullptr);
        const core::dimension2du size = scaler->picture()->getSize();
        EXPECT_EQ(size, scale == 0.7f ? core::dimension2du(224, 168) : core::dimension2du(160, 120));
        smgr->drawAll();
        scaler->end(driver);
        driver->endScene();
        video::IImage* after = driver->createScreenShot();
        ASSERT_NE(after, nullptr);
        EXPECT_GT(after->getPixel(150, 120).getRed(), 200u) << "scale " << scale;
        EXPECT_LT(after->getPixel(170, 120).getRed(), 40u) << "scale " << scale;
        EXPECT_LT(after->getPixel(300, 20).getRed(), 40u) << "scale " << scale;
        EXPECT_GT(after->getPixel(60, 236).getRed(), 200u) << "the scene does not reach the bottom at scale " << scale;
        after->drop();
    }
    scaler.reset();  // its picture goes back to the driver
    device->drop();
}

} // namespace
