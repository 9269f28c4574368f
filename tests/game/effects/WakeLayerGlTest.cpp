// The boats' wakes drawn through the half-size buffer land where the same
// wakes drawn straight into the scene do, in the same colours within the
// softening of the smaller buffer; and the buffer goes back to wherever the
// scene is drawn (a texture of the render scale's size too).

#include "game/effects/BoatParticles.h"
#include "game/effects/CWakeParticleSystemSceneNode.h"
#include "game/effects/WakeLayer.h"
#include "game/core/FrameBudget.h"
#include "game/engine/SceneTarget.h"
#include "game/shell/SceneBudget.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

using namespace irr;

namespace {

constexpr u32 kWidth = 320, kHeight = 240;
const video::SColor kLake(255, 30, 40, 60);

struct Picture {
    std::vector<float> grey;  // 0..1 per pixel
    std::vector<video::SColor> colour;
    float rmse(const Picture& other) const
    {
        double sum = 0;
        for (std::size_t i = 0; i < grey.size(); ++i) sum += (grey[i] - other.grey[i]) * (grey[i] - other.grey[i]);
        return static_cast<float>(std::sqrt(sum / static_cast<double>(grey.size())));
    }
    // The brightness-weighted centre of what is brighter than the background.
    core::vector2df centre(float background) const
    {
        double x = 0, y = 0, w = 0;
        for (u32 j = 0; j < kHeight; ++j)
            for (u32 i = 0; i < kWidth; ++i) {
                const float v = grey[j * kWidth + i] - background;
                if (v <= 0.02f) continue;
                x += v * i;
                y += v * j;
                w += v;
            }
        return w > 0 ? core::vector2df(static_cast<float>(x / w), static_cast<float>(y / w)) : core::vector2df(-1, -1);
    }
};

Picture picture(video::IImage* image)
{
    Picture p;
    p.grey.resize(kWidth * kHeight);
    p.colour.resize(kWidth * kHeight);
    for (u32 j = 0; j < kHeight; ++j)
        for (u32 i = 0; i < kWidth; ++i) {
            const video::SColor c = image->getPixel(i, j);
            p.colour[j * kWidth + i] = c;
            p.grey[j * kWidth + i] = (c.getRed() + c.getGreen() + c.getBlue()) / (3.f * 255.f);
        }
    return p;
}

class WakeLayerGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        ASSERT_EQ(chdir(KELVANE_TEST_GAME_DIR), 0);
        SIrrlichtCreationParameters p;
        p.DriverType = video::EDT_OPENGL;
        p.WindowSize = core::dimension2du(kWidth, kHeight);
        p.Doublebuffer = false;  // the screenshot reads the front buffer
        device_ = createDeviceEx(p);
        ASSERT_NE(device_, nullptr);
        device_->getLogger()->setLogLevel(ELL_NONE);
        driver_ = device_->getVideoDriver();
        smgr_ = device_->getSceneManager();
        layer_ = new kelvane::WakeLayer(1, &scene_);

        // A boat that has run towards the camera's left for a second over a
        // dark lake (the clear colour), its wakes behind it.
        boat_ = smgr_->addEmptySceneNode();
        kelvane::BoatParticleLook look;
        look.layer = layer_;
        hull_ = smgr_->addMeshSceneNode(smgr_->getMesh("models/boat.obj")->getMesh(0), boat_);
        effects_ = kelvane::boatParticleEffects(look)(hull_);
        ASSERT_NE(effects_, nullptr);
        camera_ = smgr_->addCameraSceneNode(nullptr, core::vector3df(-25, 30, -70), core::vector3df(-55, 0, -140));
        for (int frame = 0; frame < 40; ++frame) {
            boat_->setPosition(boat_->getPosition() + core::vector3df(-1.5f, 0, -4.f));
            smgr_->getRootSceneNode()->OnAnimate(static_cast<u32>(frame) * 25);
            effects_->update(0.025f);
        }
    }
    void TearDown() override
    {
        effects_.reset();
        if (layer_) layer_->drop();
        if (device_) device_->drop();
    }

    // The scene as it stands (no particle moves), drawn into the screen or,
    // with `scaled`, into a texture stretched over the screen.
    Picture draw(bool scaled = false)
    {
        video::ITexture* target =
            scaled ? driver_->addRenderTargetTexture(core::dimension2du(kWidth * 7 / 10, kHeight * 7 / 10), "scene")
                   : nullptr;
        scene_.setTexture(target);
        driver_->beginScene(true, true, kLake);
        if (target) scene_.bind(driver_, true, true, kLake);
        smgr_->drawAll();
        if (target) {
            driver_->setRenderTarget(nullptr, false, false);
            driver_->draw2DImage(target, core::recti(0, 0, kWidth, kHeight),
                                 core::recti(core::position2di(0, 0), core::dimension2di(target->getSize())));
        }
        driver_->endScene();
        video::IImage* shot = driver_->createScreenShot();
        Picture p = picture(shot);
        shot->drop();
        scene_.setTexture(nullptr);
        if (target) driver_->removeTexture(target);
        return p;
    }

    // The scene as the frame budget's `level` draws it: at its render scale,
    // the wakes through its buffer.
    Picture drawAt(const kelvane::BudgetLevel& level)
    {
        kelvane::SceneScaler scaler(scene_);
        scaler.setScale(level.renderScale);
        layer_->setDivisor(level.wakeDivisor);
        driver_->beginScene(true, true, kLake);
        scaler.begin(driver_);
        smgr_->drawAll();
        scaler.end(driver_);
        driver_->endScene();
        video::IImage* shot = driver_->createScreenShot();
        Picture p = picture(shot);
        shot->drop();
        return p;
    }

    IrrlichtDevice* device_ = nullptr;
    video::IVideoDriver* driver_ = nullptr;
    scene::ISceneManager* smgr_ = nullptr;
    kelvane::SceneTarget scene_;
    kelvane::WakeLayer* layer_ = nullptr;
    scene::ISceneNode* boat_ = nullptr;
    scene::IMeshSceneNode* hull_ = nullptr;
    scene::ICameraSceneNode* camera_ = nullptr;
    std::unique_ptr<kelvane::BoatEffects> effects_;
};

TEST_F(WakeLayerGlTest, HalfSizeWakesLandWhereFullSizeOnesDo)
{
    const Picture lakeOnly = [&] {
        for (scene::ISceneNode* child : boat_->getChildren()) child->setVisible(false);
        Picture p = draw();
        for (scene::ISceneNode* child : boat_->getChildren()) child->setVisible(true);
        return p;
    }();
    const Picture full = draw();
    layer_->setDivisor(2);
    const Picture half = draw();
    ASSERT_NE(layer_->buffer(), nullptr) << "the wakes were not drawn through the buffer";
    EXPECT_EQ(layer_->buffer()->getSize(), core::dimension2du(kWidth / 2, kHeight / 2));

    const float background = lakeOnly.grey[0];
    // The wakes are there at all: full differs from the bare lake.
    ASSERT_GT(full.rmse(lakeOnly), 0.02f);
    const core::vector2df a = full.centre(background), b = half.centre(background);
    EXPECT_NEAR(a.X, b.X, 2.f);
    EXPECT_NEAR(a.Y, b.Y, 2.f);
    EXPECT_LT(half.rmse(full), 0.02f);
}

TEST_F(WakeLayerGlTest, TheBufferGoesBackToTheScenesOwnTarget)
{
    const Picture full = draw(true);
    layer_->setDivisor(2);
    const Picture half = draw(true);
    ASSERT_NE(layer_->buffer(), nullptr);
    // Half of the scaled scene, not of the screen.
    EXPECT_EQ(layer_->buffer()->getSize(), core::dimension2du(kWidth * 7 / 20, kHeight * 7 / 20));
    const core::vector2df a = full.centre(full.grey[0]), b = half.centre(half.grey[0]);
    EXPECT_NEAR(a.X, b.X, 3.f);
    EXPECT_NEAR(a.Y, b.Y, 3.f);
    EXPECT_LT(half.rmse(full), 0.03f);
}

// The trainee's boat in its colour, seen from where the race's camera rides
// (60 behind it, 14 above): at every level of the frame budget, from either
// preset's top, the wakes lie behind and around the hull and never wash its
// colour out. A small buffer stretched over the scene spreads the foam beside
// and behind a far boat over the whole of it.
class HullUnderWakesTest : public WakeLayerGlTest {
protected:
    void SetUp() override
    {
        WakeLayerGlTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        paintHull();
        // Two more seconds at a race's pace (40 units a second), so that the
        // foam lies thick around the boat, the camera riding behind it.
        const core::vector3df heading = core::vector3df(-1.5f, 0, -4.f).normalize();
        for (int frame = 40; frame < 120; ++frame) {
            boat_->setPosition(boat_->getPosition() + heading);
            smgr_->getRootSceneNode()->OnAnimate(static_cast<u32>(frame) * 25);
            effects_->update(0.025f);
        }
        const core::vector3df at = boat_->getPosition();
        camera_->setPosition(at - heading * 60.f + core::vector3df(0, 14, 0));
        camera_->setTarget(at);
        smgr_->getRootSceneNode()->OnAnimate(3000);
    }

    static bool plainlyGreen(video::SColor c)
    {
        return c.getGreen() > c.getRed() + 38 && c.getGreen() > c.getBlue() + 38;
    }
    // The boat's effects whose ids `pick` takes, shown or hidden.
    template <typename Pick> void show(bool on, Pick pick)
    {
        for (scene::ISceneNode* child : hull_->getChildren())
            if (pick(child->getID())) child->setVisible(on);
    }
    static bool isFlame(s32 id)
    {
        return id == kelvane::boatfx::kFlameBurst || id == kelvane::boatfx::kLeftFlame ||
               id == kelvane::boatfx::kRightFlame;
    }

private:
    void paintHull()
    {
        video::IImage* paint = driver_->createImage(video::ECF_A8R8G8B8, core::dimension2du(1, 1));
        // About the lit side of the green hull in a race: plainly green, yet
        // not by far.
        paint->setPixel(0, 0, video::SColor(255, 90, 160, 100));
        video::ITexture* green = driver_->addTexture("hull", paint);
        paint->drop();
        for (u32 i = 0; i < hull_->getMaterialCount(); ++i) {
            video::SMaterial& m = hull_->getMaterial(i);
            m.MaterialType = video::EMT_SOLID;
            m.Lighting = false;
            m.setTexture(0, green);
        }
    }
};

TEST_F(HullUnderWakesTest, TheHullKeepsItsColourAtEveryLevel)
{
    // The flames are the boat's own look, over it at every level.
    show(false, isFlame);
    const auto setWakes = [&](bool on) { show(on, [](s32 id) { return !isFlame(id); }); };
    for (const int topDivisor : {1, 2}) {
        for (const kelvane::BudgetLevel& level : kelvane::budgetLadder({1.f, topDivisor, 512}, false)) {
            const std::string name = "scale " + std::to_string(level.renderScale) + ", wakes 1/" +
                                     std::to_string(level.wakeDivisor);
            setWakes(false);
            const Picture bare = drawAt(level);
            setWakes(true);
            const Picture wakes = drawAt(level);
            int hull = 0, kept = 0;
            for (std::size_t i = 0; i < bare.colour.size(); ++i) {
                if (!plainlyGreen(bare.colour[i])) continue;
                ++hull;
                if (plainlyGreen(wakes.colour[i])) ++kept;
            }
            ASSERT_GT(hull, 100) << name << ": the hull is not in the picture";
            EXPECT_GT(kept, hull * 9 / 10) << name << ": " << kept << " of the hull's " << hull
                                           << " pixels keep its colour";
            // The wakes are there all the same.
            EXPECT_GT(wakes.rmse(bare), 0.01f) << name;
        }
    }
}

// The jump's burst of flame at the stern lies over the boat at every level,
// as it does in the scene: the boat drawn again over its wakes does not
// cover it.
TEST_F(HullUnderWakesTest, AFlameOnTheBoatStaysOverIt)
{
    effects_->startFlames();
    for (int frame = 0; frame < 8; ++frame) {
        smgr_->getRootSceneNode()->OnAnimate(3000 + static_cast<u32>(frame) * 25);
        effects_->update(0.025f);
    }
    const kelvane::BudgetLevel levels[] = {{1.f, 1, 512}, {0.7f, 2, 256}, {0.5f, 4, 128}};
    for (const kelvane::BudgetLevel& level : levels) {
        const std::string name = "scale " + std::to_string(level.renderScale) + ", wakes 1/" +
                                 std::to_string(level.wakeDivisor);
        show(false, isFlame);
        const Picture without = drawAt(level);
        show(true, isFlame);
        const Picture with = drawAt(level);
        double added = 0;
        int hull = 0;
        for (std::size_t i = 0; i < without.colour.size(); ++i) {
            if (!plainlyGreen(without.colour[i])) continue;
            ++hull;
            added += with.grey[i] - without.grey[i];
        }
        ASSERT_GT(hull, 100) << name;
        EXPECT_GT(added / hull, 0.01) << name << ": the flame adds nothing over the hull";
    }
}

// The trainee's hull in its own green picture: in a scene drawn at half the
// screen's size it keeps about as much plain green as at the screen's size,
// not the paler average of the coarser mip level a smaller scene reads.
TEST_F(HullUnderWakesTest, TheGreenHullKeepsItsGreenInASmallerScene)
{
    video::ITexture* green = driver_->getTexture("materials/greenboat.png");
    ASSERT_NE(green, nullptr);
    for (u32 i = 0; i < hull_->getMaterialCount(); ++i) hull_->getMaterial(i).setTexture(0, green);
    show(false, isFlame);
    const auto plainGreen = [&](const kelvane::BudgetLevel& level) {
        const Picture p = drawAt(level);
        int n = 0;
        for (const video::SColor& c : p.colour) n += plainlyGreen(c) ? 1 : 0;
        return n;
    };
    const int full = plainGreen({1.f, 1, 512});
    ASSERT_GT(full, 50);
    for (const kelvane::BudgetLevel& level : {kelvane::BudgetLevel{0.7f, 4, 128}, kelvane::BudgetLevel{0.5f, 4, 128}}) {
        const int n = plainGreen(level);
        EXPECT_GT(n, full * 3 / 4) << "scale " << level.renderScale << ": " << n << " plainly green pixels against "
                                   << full << " at the screen's size";
    }
}

} // namespace
