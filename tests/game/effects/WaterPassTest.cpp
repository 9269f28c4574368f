#include "game/effects/Water.h"

#include "game/effects/CWakeParticleSystemSceneNode.h"
#include "game/engine/CoarseGround.h"
#include "game/engine/GroundLod.h"
#include "tests/game/engine/GridMesh.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

using namespace irr;

namespace {

class WaterPassOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        device_ = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
        ASSERT_NE(device_, nullptr);
        smgr_ = device_->getSceneManager();
        cube_ = smgr_->getGeometryCreator()->createCubeMesh();
    }
    void TearDown() override
    {
        cube_->drop();
        device_->drop();
    }
    scene::ISceneNode* solid(scene::ISceneNode* parent = nullptr)
    {
        return smgr_->addMeshSceneNode(cube_, parent);
    }
    scene::ISceneNode* seeThrough(scene::ISceneNode* parent = nullptr)
    {
        scene::ISceneNode* node = solid(parent);
        // The node has its own copy of the mesh's materials, so the other nodes made from cube_
        // stay opaque.
        node->getMaterial(0).MaterialType = video::EMT_TRANSPARENT_ADD_COLOR;
        return node;
    }

    IrrlichtDevice* device_ = nullptr;
    scene::ISceneManager* smgr_ = nullptr;
    scene::IMesh* cube_ = nullptr;
};

} // namespace

TEST_F(WaterPassOrder, TheSkyGoesInBeforeTheFirstNodeWithAnythingSeeThroughBeneathIt)
{
    video::IVideoDriver* driver = device_->getVideoDriver();
    scene::ISceneNode* terrain = solid();
    scene::ISceneNode* buoy = solid();
    scene::ISceneNode* boat = solid();
    seeThrough(solid(boat));  // the spray, two levels down
    scene::ISceneNode* ramp = solid();
    EXPECT_EQ(kelvane::opaqueHead({terrain, buoy, boat, ramp}, driver, true), 2u);
    EXPECT_EQ(kelvane::opaqueHead({terrain, buoy, ramp}, driver, true), 3u);
    EXPECT_EQ(kelvane::opaqueHead({seeThrough(), terrain}, driver, true), 0u);
    EXPECT_EQ(kelvane::opaqueHead({}, driver, true), 0u);

    // A hidden subtree is not drawn, so it does not count.
    scene::ISceneNode* hiddenSpray = seeThrough(solid());
    hiddenSpray->setVisible(false);
    EXPECT_EQ(kelvane::opaqueHead({hiddenSpray->getParent(), boat}, driver, true), 1u);

    // Nor do particles in a pass that leaves them out: a boat with only its
    // wake and an engine particle system under it is opaque there.
    scene::ISceneNode* wakeBoat = solid();
    auto* wake = new kelvane::CWakeParticleSystemSceneNode(wakeBoat, smgr_, -1, {}, {}, true);
    wake->getMaterial(0).MaterialType = video::EMT_TRANSPARENT_ADD_COLOR;
    wake->drop();
    smgr_->addParticleSystemSceneNode(false, wakeBoat)->getMaterial(0).MaterialType =
        video::EMT_TRANSPARENT_ADD_COLOR;
    EXPECT_EQ(kelvane::opaqueHead({terrain, wakeBoat, boat}, driver, false), 2u);
    EXPECT_EQ(kelvane::opaqueHead({terrain, wakeBoat, boat}, driver, true), 1u);
}

TEST_F(WaterPassOrder, APassDrawsTheGroundCoarseEvenHiddenAndLeavesItsStandInOut)
{
    video::IVideoDriver* driver = device_->getVideoDriver();
    scene::SMesh* mesh = testgrid::meshOf({testgrid::gridBuffer(64, 10.f, 0.f, 0.f)});
    scene::IMeshSceneNode* ground = smgr_->addOctreeSceneNode(mesh);
    scene::SMesh* coarse = kelvane::coarseGroundMesh(*mesh);
    mesh->drop();
    scene::ICameraSceneNode* camera = smgr_->addCameraSceneNode(nullptr, {320, 3000, 320}, {320, 0, 321});
    camera->setFarValue(10000.f);
    camera->updateAbsolutePosition();
    camera->render();
    auto drawn = [&](const kelvane::PassContent& content, scene::ISceneNode* node) {
        driver->beginScene();
        kelvane::renderPassTree(node, content, driver);
        driver->endScene();
        return driver->getPrimitiveCountDrawn(0);
    };
    const u32 whole = 64u * 64u * 2u, quarter = whole / 4u;
    EXPECT_EQ(drawn({true, ground, nullptr, nullptr}, ground), whole);
    EXPECT_EQ(drawn({true, ground, coarse, nullptr}, ground), quarter);

    // With its tiles standing in for it in the frame's view the ground is
    // hidden, yet the pass draws it, coarse, from the tiles; the tiles'
    // own node draws nothing in a pass.
    kelvane::GroundLodSceneNode* tiles = kelvane::GroundLodSceneNode::add(ground, smgr_, 200.f);
    ASSERT_NE(tiles, nullptr);
    ASSERT_FALSE(ground->isVisible());
    EXPECT_EQ(drawn({true, ground, coarse, tiles}, ground), quarter);
    EXPECT_EQ(drawn({true, ground, coarse, tiles}, tiles), 0u);
    EXPECT_EQ(drawn({true, nullptr, nullptr, nullptr}, ground), 0u);  // any other hidden node stays out

    coarse->drop();
}
