#include "game/effects/Water.h"

#include "game/effects/CWakeParticleSystemSceneNode.h"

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
