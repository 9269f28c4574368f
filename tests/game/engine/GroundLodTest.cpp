#include "game/engine/GroundLod.h"

#include "tests/game/engine/GridMesh.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

using namespace irr;
using kelvane::GroundLodSceneNode;
using Detail = GroundLodSceneNode::Detail;

namespace {

// A ground of 64 x 64 squares of 10 units from (0, 0): 4 x 4 tiles of 160
// units, turning coarse 200 units from the camera.
class GroundLod : public ::testing::Test {
protected:
    void SetUp() override
    {
        device_ = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
        ASSERT_NE(device_, nullptr);
        smgr_ = device_->getSceneManager();
        scene::SMesh* mesh = testgrid::meshOf({testgrid::gridBuffer(64, 10.f, 0.f, 0.f)});
        ground_ = smgr_->addOctreeSceneNode(mesh);
        mesh->drop();
        ground_->setName("terrain");
        lod_ = GroundLodSceneNode::add(ground_, smgr_, 200.f);
        ASSERT_NE(lod_, nullptr);
    }
    void TearDown() override { device_->drop(); }

    // A camera's view frustum: 90 degrees wide, square, 2000 units deep.
    static scene::SViewFrustum view(const core::vector3df& from, const core::vector3df& to)
    {
        core::matrix4 projection, look;
        projection.buildProjectionMatrixPerspectiveFovLH(core::PI / 2.f, 1.f, 1.f, 2000.f);
        look.buildCameraLookAtMatrixLH(from, to, core::vector3df(0, 1, 0));
        return scene::SViewFrustum(projection * look);
    }
    Detail tile(int x, int z) const { return lod_->tileDetail()[static_cast<std::size_t>(z * 4 + x)]; }
    // The ground's triangles drawn for the active camera.
    u32 drawn()
    {
        video::IVideoDriver* driver = smgr_->getVideoDriver();
        driver->beginScene();
        lod_->render();
        driver->endScene();
        return driver->getPrimitiveCountDrawn(0);
    }

    IrrlichtDevice* device_ = nullptr;
    scene::ISceneManager* smgr_ = nullptr;
    scene::IMeshSceneNode* ground_ = nullptr;
    GroundLodSceneNode* lod_ = nullptr;
};

} // namespace

TEST_F(GroundLod, NearTilesKeepTheirTrianglesFarOnesTurnCoarseAndThoseOutOfViewAreLeftOut)
{
    EXPECT_FALSE(ground_->isVisible());  // the stand-in draws it
    ASSERT_EQ(lod_->tileDetail().size(), 16u);
    // Over the first tile's corner, looking along +x over the first row.
    lod_->chooseDetail({5, 30, 80}, view({5, 30, 80}, {600, 0, 80}));
    EXPECT_EQ(tile(0, 0), Detail::Fine);
    EXPECT_EQ(tile(1, 0), Detail::Fine);    // 155 units off
    EXPECT_EQ(tile(2, 0), Detail::Coarse);  // 315 units off
    EXPECT_EQ(tile(3, 0), Detail::Coarse);
    EXPECT_EQ(tile(0, 3), Detail::Hidden);  // 90 degrees to the left
    // Looking back the other way from the far end of the row.
    lod_->chooseDetail({635, 30, 80}, view({635, 30, 80}, {0, 0, 80}));
    EXPECT_EQ(tile(3, 0), Detail::Fine);
    EXPECT_EQ(tile(0, 0), Detail::Coarse);
    // The still frames' full picture: whatever is seen keeps its triangles.
    lod_->setFullDetail(true);
    lod_->chooseDetail({635, 30, 80}, view({635, 30, 80}, {0, 0, 80}));
    EXPECT_EQ(tile(0, 0), Detail::Fine);
    EXPECT_EQ(tile(3, 3), Detail::Hidden);
}

TEST_F(GroundLod, DrawsTheChosenTrianglesWithSkirtsOnlyWhereTheDetailChanges)
{
    scene::ICameraSceneNode* camera = smgr_->addCameraSceneNode(nullptr, {320, 3000, 320}, {320, 0, 321});
    camera->setFarValue(10000.f);
    camera->updateAbsolutePosition();
    camera->render();
    // High above the middle: every tile in view, all of them far.
    const u32 allCoarse = drawn();
    EXPECT_EQ(allCoarse, 32u * 32u * 2u);
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(tile(x, z), Detail::Coarse);
    lod_->setFullDetail(true);
    EXPECT_EQ(drawn(), 64u * 64u * 2u);

    // Low over the corner tile, looking across the ground: the four tiles
    // around the camera are fine, the rest coarse, and on each of the four
    // borders between them both sides hang a skirt (two faces of two
    // triangles for each square's edge on the border: 16 fine, 8 coarse).
    lod_->setFullDetail(false);
    camera->setPosition({80, 30, 80});
    camera->setTarget({320, 0, 320});
    camera->setFOV(core::PI * 0.9f);
    camera->updateAbsolutePosition();
    camera->render();
    const u32 mixed = drawn();
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(tile(x, z), x < 2 && z < 2 ? Detail::Fine : Detail::Coarse) << x << z;
    const u32 skirts = 4u * (16u + 8u) * 4u;
    EXPECT_EQ(mixed, 4u * 16u * 16u * 2u + 12u * 8u * 8u * 2u + skirts);
}
