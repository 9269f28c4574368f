// The courses' trees on the OpenGL driver (Mesa under a virtual X server):
// the leaves draw through the vertex-colour shader, and a tree looks as
// bright as its billboard where it turns into one, under each course's sun
// (see the note at that test).
#include "game/effects/ShaderMaterials.h"
#include "game/engine/EngineContext.h"
#include "game/vegetation/CBillboardGroupSceneNode.h"
#include "game/vegetation/CTovrinTreeSceneNodeFactory.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "game/vegetation/CTreeSceneNode.h"
#include "game/vegetation/TerrainPopulation.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace kelvane {
namespace {

using namespace irr;

class TreeGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        ASSERT_EQ(chdir(KELVANE_TEST_GAME_DIR), 0);
        SIrrlichtCreationParameters params;
        params.DriverType = video::EDT_OPENGL;
        params.WindowSize = core::dimension2du(256, 256);
        device = createDeviceEx(params);
        ASSERT_NE(device, nullptr);
        engine.set(device);
        driver = device->getVideoDriver();
        smgr = device->getSceneManager();
        for (const char* course : {"alpine_narrows", "island_loop", "meadow_lake"})
            device->getFileSystem()->addFileArchive((std::string("resources/") + course + ".kva").c_str(), false,
                                                   false, io::EFAT_ZIP);
    }
    void TearDown() override
    {
        engine.set(nullptr);
        if (device) device->drop();
        if (shader) shader->drop();
    }
    void useFactory(ShaderMaterials* leafShader, FoliageLevel foliage = kFoliageTrees)
    {
        auto* factory = new CTovrinTreeSceneNodeFactory(device, smgr, foliage, leafShader);
        smgr->registerSceneNodeFactory(factory);
        factory->drop();
    }
    void draw()
    {
        driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
        smgr->drawAll();
        driver->endScene();
    }

    kelvane::EngineContext engine;
    IrrlichtDevice* device = nullptr;
    video::IVideoDriver* driver = nullptr;
    scene::ISceneManager* smgr = nullptr;
    ShaderMaterials* shader = nullptr;
};

TEST_F(TreeGl, LeavesDrawThroughTheVertexColourShaderOrKeepTheirOwnLook)
{
    const struct {
        const char* what;
        bool manager;
        bool support;
        bool compiled;
    } cases[] = {{"shaders", true, true, true}, {"no shader support", true, false, false}, {"no manager", false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        smgr->clear();
        if (shader) shader->drop();
        shader = c.manager ? new ShaderMaterials(engine, c.support) : nullptr;
        useFactory(shader);
        auto* tree = static_cast<CTreeSceneNodeEx*>(smgr->addSceneNode("tovrinTreeSceneNode_Oak"));
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(tree->leafNode(), nullptr);
        smgr->addLightSceneNode(nullptr, core::vector3df(0, 5000, 0));
        smgr->addCameraSceneNode(nullptr, core::vector3df(0, 60, -150), core::vector3df(0, 60, 0));
        draw();
        const s32 type = tree->leafNode()->getMaterial(0).MaterialType;
        if (c.compiled) {
            EXPECT_GT(type, video::EMT_ONETEXTURE_BLEND);
            EXPECT_EQ(type, shader->getMaterialType(kShaderVertexColour, video::EMT_SOLID));
        } else {
            EXPECT_EQ(type, video::EMT_TRANSPARENT_ALPHA_CHANNEL_REF);
        }
        EXPECT_EQ(tree->getMaterial(2).MaterialType, type);
    }
}

// The light the picture of `tree` sends back: the sum of every pixel's
// brightness over black, seen from `from`.
double brightness(scene::ISceneManager* smgr, video::ITexture* target, const core::vector3df& from,
                  const core::vector3df& at)
{
    video::IVideoDriver* driver = smgr->getVideoDriver();
    scene::ICameraSceneNode* camera = smgr->addCameraSceneNode(nullptr, from, at);
    camera->setFOV(0.35f);
    camera->setAspectRatio(1.f);
    camera->setFarValue(5000.f);
    for (int pass = 0; pass < 3; ++pass) {  // the leaves take their tint from the frame before
        driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
        driver->setRenderTarget(target, true, true, video::SColor(255, 0, 0, 0));
        smgr->drawAll();
        driver->setRenderTarget(nullptr, false, false);
        driver->endScene();
    }
    camera->remove();
    const auto* texels = static_cast<const u32*>(target->lock(video::ETLM_READ_ONLY));
    if (!texels) return -1;
    double sum = 0;
    const core::dimension2du size = target->getSize();
    for (u32 i = 0; i < size.Width * size.Height; ++i) {
        const video::SColor c(texels[i]);
        sum += 0.3 * c.getRed() + 0.59 * c.getGreen() + 0.11 * c.getBlue();
    }
    target->unlock();
    if (const char* dir = std::getenv("TREE_SHOTS")) {  // pictures to look at
        static int n = 0;
        video::IImage* image = driver->createImage(target, core::position2di(0, 0), size);
        if (image) {
            driver->writeImageToFile(image, (std::string(dir) + "/tree_" + std::to_string(n++) + ".png").c_str());
            image->drop();
        }
    }
    return sum;
}

// Where a tree turns into its billboard the picture sends back about the
// light of the grown tree: the same on the average over the four sides, and
// never far off from any one side (the billboard is one picture, the leaves'
// tint depends on the side the sun is on). The pines, whose thin needles thin
// out in the distance, come out brightest, up to 1.4 times under the low sun
// of dusk. Run with TREE_SHOTS=<folder> for the pictures and the figures.
TEST_F(TreeGl, ATreeLooksAsBrightAsItsBillboardUnderEachCoursesSun)
{
    shader = new ShaderMaterials(engine, true);
    useFactory(shader);
    video::ITexture* target = driver->addRenderTargetTexture(core::dimension2du(256, 256), "treeshot");
    ASSERT_NE(target, nullptr);
    for (const char* course : {"meadow_lake", "alpine_narrows", "island_loop"}) {
        SCOPED_TRACE(course);
        smgr->clear();
        ASSERT_TRUE(smgr->loadScene((std::string("terrain/") + course + ".irr").c_str()));
        // A few trees of each kind, alone with the sun.
        std::vector<CTreeSceneNodeEx*> trees;
        int perDesign[4] = {};
        for (scene::ISceneNode* node : smgr->getRootSceneNode()->getChildren()) {
            node->setVisible(node->getType() == scene::ESNT_LIGHT);
            for (int d = 0; d < 4; ++d)
                if (static_cast<u32>(node->getType()) == treeNodeType(d) && perDesign[d]++ < 2)
                    trees.push_back(static_cast<CTreeSceneNodeEx*>(node));
        }
        ASSERT_FALSE(trees.empty());
        // Fog far beyond the trees, as the game's fog is for what it shows.
        driver->setFog(video::SColor(255, 128, 128, 128), video::EFT_FOG_LINEAR, 20000, 30000);
        for (CTreeSceneNodeEx* tree : trees) {
            tree->setVisible(true);
            tree->updateAbsolutePosition();
            const core::vector3df centre = tree->getBoundingBox().getCenter() + tree->getAbsolutePosition();
            const float change = tree->BillboardDistance + tree->radius();
            double sum = 0;
            for (float heading : {0.f, 90.f, 180.f, 270.f}) {
                SCOPED_TRACE(std::to_string(tree->designIndex()) + " seen from " + std::to_string(heading));
                core::vector3df way(std::sin(heading * core::DEGTORAD), 0.15f, std::cos(heading * core::DEGTORAD));
                way.normalize();
                const double grown = brightness(smgr, target, centre + way * (tree->BillboardDistance - 10), centre);
                const double pictured = brightness(smgr, target, centre + way * (change + 10), centre);
                ASSERT_GT(grown, 0);
                ASSERT_GT(pictured, 0);
                // Seen from a little farther the tree is a little smaller.
                const double scale = std::pow((change + 10) / (tree->BillboardDistance - 10), 2.0);
                const double ratio = pictured * scale / grown;
                EXPECT_GT(ratio, 0.6);
                EXPECT_LT(ratio, 1.8);
                sum += ratio;
                if (std::getenv("TREE_SHOTS"))
                    std::printf("RATIO %s %d %.0f %.2f\n", course, tree->designIndex(), heading, ratio);
            }
            EXPECT_NEAR(sum / 4, 1.0, 0.4) << "design " << int(tree->designIndex());
            tree->setVisible(false);
        }
    }
}

// A shore seen from the beach with each foliage setting: the grass of "all"
// covers the ground near the camera, which "trees" and "simple" leave bare.
// With TREE_SHOTS=<folder> the three pictures are kept.
TEST_F(TreeGl, OnlyAllFoliageGrowsGrassOnTheShore)
{
    video::ITexture* target = driver->addRenderTargetTexture(core::dimension2du(512, 512), "shoreshot");
    ASSERT_NE(target, nullptr);
    video::IImage* shots[3] = {};
    for (int foliage = 0; foliage < 3; ++foliage) {
        SCOPED_TRACE(foliage);
        const FoliageLevel level = keys::foliage.at(foliage);
        smgr->clear();
        if (shader) shader->drop();
        shader = new ShaderMaterials(engine, true);
        useFactory(shader, level);
        ASSERT_TRUE(smgr->loadScene("terrain/meadow_lake.irr"));
        smgr->getRootSceneNode()->OnAnimate(0);
        const SettingsFile course("levels/meadow_lake.cfg", SettingsFile::diskReader());
        TerrainPopulation ground(smgr, course, level);
        driver->setFog(video::SColor(255, 160, 180, 200), video::EFT_FOG_LINEAR, 3000, 6000);
        // A stone's throw from the first oak, towards the middle of the lake.
        scene::ISceneNode* tree = nullptr;
        for (scene::ISceneNode* node : smgr->getRootSceneNode()->getChildren())
            if (!tree && static_cast<u32>(node->getType()) == treeNodeType(1)) tree = node;
        ASSERT_NE(tree, nullptr);
        const core::vector3df foot = tree->getAbsolutePosition();
        core::vector3df away(-foot.X, 0, -foot.Z);
        away.normalize();
        core::vector3df eye = foot + away * 160.f;
        eye.Y = ground.getTerrainHeight(eye.X, eye.Z) + 14.f;
        scene::ICameraSceneNode* camera = smgr->addCameraSceneNode(nullptr, eye, foot + core::vector3df(0, 25, 0));
        camera->setFarValue(6000.f);
        for (int frame = 0; frame < 3; ++frame) {
            driver->beginScene(true, true, video::SColor(255, 160, 180, 200));
            driver->setRenderTarget(target, true, true, video::SColor(255, 160, 180, 200));
            smgr->drawAll();
            driver->setRenderTarget(nullptr, false, false);
            driver->endScene();
        }
        shots[foliage] = driver->createImage(target, core::position2di(0, 0), target->getSize());
        ASSERT_NE(shots[foliage], nullptr);
        if (const char* dir = std::getenv("TREE_SHOTS"))
            driver->writeImageToFile(shots[foliage], (std::string(dir) + "/shore_" + std::to_string(foliage) + ".png").c_str());
        camera->remove();
    }
    // The share of the lower third of the picture, the near ground, that changed.
    auto changed = [](video::IImage* a, video::IImage* b) {
        const core::dimension2du size = a->getDimension();
        u32 n = 0, all = 0;
        for (u32 y = size.Height * 2 / 3; y < size.Height; ++y)
            for (u32 x = 0; x < size.Width; ++x, ++all) {
                const video::SColor p = a->getPixel(x, y), q = b->getPixel(x, y);
                const int d = std::abs(static_cast<int>(p.getRed()) - static_cast<int>(q.getRed())) +
                              std::abs(static_cast<int>(p.getGreen()) - static_cast<int>(q.getGreen())) +
                              std::abs(static_cast<int>(p.getBlue()) - static_cast<int>(q.getBlue()));
                n += d > 60;
            }
        return static_cast<double>(n) / all;
    };
    EXPECT_GT(changed(shots[1], shots[2]), 0.05);
    EXPECT_LT(changed(shots[0], shots[1]), 0.02);
    for (video::IImage* shot : shots) shot->drop();
}

} // namespace
} // namespace kelvane
