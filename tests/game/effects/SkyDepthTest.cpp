// The fog sky behind a solid model, on each renderer the game can run on
// (under a virtual X server): the model shows in its own colour and the sky
// around it.

#include "game/effects/CFogSkyBoxSceneNode.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

using namespace irr;

namespace {

struct Renderer {
    const char* name;
    video::E_DRIVER_TYPE driver;
};

void PrintTo(const Renderer& r, std::ostream* out) { *out << r.name; }

class SkyDepthTest : public ::testing::TestWithParam<Renderer> {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        SIrrlichtCreationParameters p;
        p.DriverType = GetParam().driver;
        p.WindowSize = core::dimension2du(160, 120);
        // The OpenGL screenshot reads the front buffer.
        p.Doublebuffer = false;
        device_ = createDeviceEx(p);
        ASSERT_NE(device_, nullptr);
        device_->getLogger()->setLogLevel(ELL_NONE);
        driver_ = device_->getVideoDriver();
        smgr_ = device_->getSceneManager();
    }
    void TearDown() override
    {
        if (device_) device_->drop();
    }

    video::ITexture* plain(const char* name, video::SColor colour)
    {
        video::IImage* image = driver_->createImage(video::ECF_A8R8G8B8, core::dimension2du(8, 8));
        image->fill(colour);
        video::ITexture* texture = driver_->addTexture(name, image);
        image->drop();
        return texture;
    }

    video::SColor pixel(video::IImage* shot, u32 x, u32 y) { return shot->getPixel(x, y); }

    IrrlichtDevice* device_ = nullptr;
    video::IVideoDriver* driver_ = nullptr;
    scene::ISceneManager* smgr_ = nullptr;
};

bool near(video::SColor c, u32 r, u32 g, u32 b)
{
    auto close = [](u32 a, u32 e) { return (a > e ? a - e : e - a) <= 40; };
    return close(c.getRed(), r) && close(c.getGreen(), g) && close(c.getBlue(), b);
}

TEST_P(SkyDepthTest, AModelInFrontOfTheSkyShowsItsOwnColour)
{
    video::ITexture* sky = plain("sky", video::SColor(255, 200, 40, 40));
    auto* box = new kelvane::CFogSkyBoxSceneNode(sky, sky, sky, sky, sky, sky, smgr_->getRootSceneNode(), smgr_, -1);
    box->drop();
    // A model 60 units away, farther than the ten-unit cube of the sky.
    scene::IMeshSceneNode* model = smgr_->addCubeSceneNode(20.f, nullptr, -1, core::vector3df(0, 0, 60));
    model->setMaterialTexture(0, plain("model", video::SColor(255, 40, 200, 40)));
    model->setMaterialFlag(video::EMF_LIGHTING, false);
    smgr_->addCameraSceneNode(nullptr, core::vector3df(0, 0, 0), core::vector3df(0, 0, 60));

    for (int frame = 0; frame < 2; ++frame) {
        device_->run();
        driver_->beginScene(true, true, video::SColor(255, 0, 0, 0));
        smgr_->drawAll();
        driver_->endScene();
    }
    video::IImage* shot = driver_->createScreenShot();
    ASSERT_NE(shot, nullptr);
    const video::SColor centre = pixel(shot, 80, 60), corner = pixel(shot, 5, 5);
    shot->drop();
    EXPECT_TRUE(near(centre, 40, 200, 40)) << "the model's pixel is " << centre.getRed() << ", " << centre.getGreen()
                                           << ", " << centre.getBlue();
    EXPECT_TRUE(near(corner, 200, 40, 40)) << "the sky's pixel is " << corner.getRed() << ", " << corner.getGreen()
                                           << ", " << corner.getBlue();
}

INSTANTIATE_TEST_SUITE_P(Renderers, SkyDepthTest,
                         ::testing::Values(Renderer{"OpenGL", video::EDT_OPENGL},
                                           Renderer{"Software", video::EDT_BURNINGSVIDEO}),
                         [](const ::testing::TestParamInfo<Renderer>& info) { return info.param.name; });

} // namespace
