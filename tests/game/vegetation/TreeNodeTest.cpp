// Tree nodes: the factory's types, the three levels of detail and the
// billboard switch, billboard-only trees, and the leaf group's quads.
#include "VegetationFixture.h"

#include "game/vegetation/CBillboardGroupSceneNode.h"
#include "game/vegetation/CTovrinTreeSceneNodeFactory.h"
#include "game/vegetation/CTreeGenerator.h"
#include "game/vegetation/CTreeSceneNode.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace kelvane {
namespace {

using namespace irr;
using Detail = CTreeSceneNode::Detail;

// Checks tree nodes and their leaf groups in a live scene. The fixture builds a factory on the
// base fixture's device; tree() gets a node from it by design name, and seenFrom() places the
// camera and registers the node, which is when the level of detail is chosen. Tests of the
// billboard's shape then call render(), which fills its vertices. The last two tests leave the
// factory aside and drive a CBillboardGroupSceneNode directly. Factory nodes belong to the scene,
// while the factories themselves are dropped here.
class TreeNodeTest : public VegetationFixture {
protected:
    void SetUp() override
    {
        VegetationFixture::SetUp();
        factory = new CTovrinTreeSceneNodeFactory(device, smgr, kFoliageTrees);
    }
    // The factories go before the base class tears down what they were built on; simpleFactory is
    // still null in tests that grew no simple tree.
    void TearDown() override
    {
        factory->drop();
        if (simpleFactory) simpleFactory->drop();
        VegetationFixture::TearDown();
    }
    // A tree of the design `name`, as a run with `foliage` grows it.
    CTreeSceneNodeEx* tree(const char* name, FoliageLevel foliage = kFoliageTrees)
    {
        CTovrinTreeSceneNodeFactory* from = factory;
        if (foliage == kFoliageSimple) {
            if (!simpleFactory) simpleFactory = new CTovrinTreeSceneNodeFactory(device, smgr, kFoliageSimple);
            from = simpleFactory;
        }
        return static_cast<CTreeSceneNodeEx*>(from->addSceneNode((std::string("tovrinTreeSceneNode_") + name).c_str()));
    }
    // Camera at `distance` from the tree's centre, level with it.
    Detail seenFrom(CTreeSceneNodeEx* t, float distance)
    {
        // A position set just before, as in the billboard tests, reaches the absolute position
        // only through this call; without it the camera would aim at the tree's old place.
        t->updateAbsolutePosition();
        core::vector3df centre = t->getBoundingBox().getCenter() + t->getAbsolutePosition();
        placeCamera(centre + core::vector3df(0, 0, distance), centre);
        // Called by hand so that the choice of detail runs without drawing a frame. The camera has
        // to be in place by now.
        t->OnRegisterSceneNode();
        return t->detail();
    }

    CTovrinTreeSceneNodeFactory* factory = nullptr;        // foliage "trees"
    CTovrinTreeSceneNodeFactory* simpleFactory = nullptr;  // foliage "simple", made on first use
};

TEST_F(TreeNodeTest, FactoryOffersOneTypePerDesign)
{
    ASSERT_EQ(factory->getCreatableSceneNodeTypeCount(), 4u);
    EXPECT_STREQ(factory->getCreateableSceneNodeTypeName(0u), "tovrinTreeSceneNode_Aspen");
    EXPECT_STREQ(factory->getCreateableSceneNodeTypeName(3u), "tovrinTreeSceneNode_Willow");
    EXPECT_EQ(factory->getCreateableSceneNodeType(4u), scene::ESNT_UNKNOWN);
    EXPECT_EQ(factory->getCreateableSceneNodeTypeName(4u), nullptr);
    CTreeSceneNodeEx* oak = tree("Oak");
    ASSERT_NE(oak, nullptr);
    EXPECT_EQ(oak->designIndex(), 1);
    // The type packs the letters t, r and e into the low three bytes, 116 + 114 x 256 + 101 x
    // 65536 = 6648436, and the design index into the top one, where Oak's 1 adds 16777216.
    EXPECT_EQ(static_cast<u32>(oak->getType()), 6648436u + 16777216u);
    EXPECT_EQ(static_cast<u32>(oak->getType()), static_cast<u32>('t' | 'r' << 8 | 'e' << 16 | 1 << 24));
    EXPECT_STREQ(factory->getCreateableSceneNodeTypeName(oak->getType()), "tovrinTreeSceneNode_Oak");
    EXPECT_EQ(oak->getParent(), smgr->getRootSceneNode());
    EXPECT_EQ(oak->getReferenceCount(), 1);  // the parent's
    EXPECT_EQ(factory->addSceneNode("tovrinTreeSceneNode_oak"), nullptr);
    EXPECT_EQ(factory->addSceneNode(scene::ESNT_CUBE), nullptr);
    EXPECT_EQ(oak->getMaterialCount(), 3u);
    EXPECT_EQ(oak->getMaterial(2).MaterialType, video::EMT_TRANSPARENT_ALPHA_CHANNEL_REF);
}

TEST_F(TreeNodeTest, LeavesAreReadTrilinearNotAnisotropic)
{
    CTreeSceneNodeEx* oak = tree("Oak");
    ASSERT_NE(oak, nullptr);
    ASSERT_NE(oak->leafNode(), nullptr);
    // The leaf node's own material and the one kept for it alike.
    for (const video::SMaterial* m : {&oak->leafNode()->getMaterial(0), &oak->getMaterial(2)}) {
        EXPECT_TRUE(m->TextureLayer[0].TrilinearFilter);
        EXPECT_FALSE(m->TextureLayer[0].BilinearFilter);
        EXPECT_EQ(m->TextureLayer[0].AnisotropicFilter, 0);
    }
}

TEST_F(TreeNodeTest, AMissingOrCorruptDesignIsNotOffered)
{
    const std::string dir = ::testing::TempDir() + "kelvane_trees_" + std::to_string(getpid());
    device->getFileSystem()->changeWorkingDirectoryTo(::testing::TempDir().c_str());
    // The folder holds four cases: Aspen is valid but has no geometry, Oak is absent, Pine breaks
    // off in the middle of a tag and Willow is an empty file.
    std::remove((dir + "/trees/Oak.xml").c_str());
    (void)std::system(("mkdir -p " + dir + "/trees").c_str());
    std::ofstream(dir + "/trees/Aspen.xml") << "<t><root ref=\"0\"/><branch id=\"0\"></branch></t>";
    std::ofstream(dir + "/trees/Pine.xml") << "<t><branch id=\"0\"><";
    std::ofstream(dir + "/trees/Willow.xml") << "";
    // Designs are looked up under trees in the working directory when the factory is built, so the
    // directory has to change before the next line.
    device->getFileSystem()->changeWorkingDirectoryTo(dir.c_str());
    auto* partial = new CTovrinTreeSceneNodeFactory(device, smgr, kFoliageTrees);
    ASSERT_EQ(partial->getCreatableSceneNodeTypeCount(), 1u);
    EXPECT_STREQ(partial->getCreateableSceneNodeTypeName(0u), "tovrinTreeSceneNode_Aspen");
    EXPECT_EQ(partial->addSceneNode("tovrinTreeSceneNode_Pine"), nullptr);
    // A design without geometry still makes a tree: one with nothing to draw.
    auto* bare = static_cast<CTreeSceneNodeEx*>(partial->addSceneNode("tovrinTreeSceneNode_Aspen"));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->leafNode(), nullptr);
    partial->drop();
}

TEST_F(TreeNodeTest, DetailFollowsTheDistanceAndTheBillboardNeedsAPicture)
{
    CTreeSceneNodeEx* t = tree("Pine");
    t->changeSeed(11);
    const float r = t->radius();
    // The limits below include the radius, and the camera stands 5 units either side of them. With
    // a radius of 20, a node that left it out would already answer Far at DetailDistance + 15,
    // where Near is expected.
    ASSERT_GT(r, 20.0f);
    ASSERT_NE(t->leafNode(), nullptr);
    const float near = t->DetailDistance + r, bill = t->BillboardDistance + r;

    EXPECT_EQ(seenFrom(t, near - 5), Detail::Near);
    EXPECT_EQ(seenFrom(t, near + 5), Detail::Far);
    EXPECT_TRUE(t->leafNode()->isVisible());
    // No billboard picture: the far mesh stays at every distance.
    EXPECT_EQ(seenFrom(t, bill + 5), Detail::Far);
    // The leaves go by distance: past the billboard limit they are hidden even though the far mesh
    // is still drawn.
    EXPECT_FALSE(t->leafNode()->isVisible());

    video::ITexture* picture = device->getVideoDriver()->addTexture(core::dimension2du(8, 8), "billboard");
    // The first texture of material 1 is what allows the billboard; any picture will do here.
    t->getMaterial(1).setTexture(0, picture);
    EXPECT_EQ(seenFrom(t, bill - 5), Detail::Far);
    EXPECT_TRUE(t->leafNode()->isVisible());
    EXPECT_EQ(seenFrom(t, bill + 5), Detail::Billboard);
    EXPECT_FALSE(t->leafNode()->isVisible());
}

TEST_F(TreeNodeTest, TheBillboardFacesTheCameraAndIsAsWideAsTheCrown)
{
    CTreeSceneNodeEx* t = tree("Oak");
    t->setPosition(core::vector3df(100, 7, -40));
    t->getMaterial(1).setTexture(0, device->getVideoDriver()->addTexture(core::dimension2du(8, 8), "billboard"));
    ASSERT_EQ(seenFrom(t, 1500), Detail::Billboard);
    t->render();
    const auto& v = t->billboardBuffer().Vertices;
    const core::vector3df e = t->getBoundingBox().getExtent();
    // The width is the box's horizontal diagonal times the square root of 2 over 1.4, about 1.01:
    // a box 60 by 80 across gives 100 x 1.01 = 101. Vertices 0 and 3 end the foot, 0 and 1 one
    // upright side.
    const float width = core::vector3df(e.X, 0, e.Z).getLength() * std::sqrt(2.0f) / 1.4f;
    EXPECT_NEAR(v[0].Pos.getDistanceFrom(v[3].Pos), width, 0.01f);
    EXPECT_NEAR(v[0].Pos.getDistanceFrom(v[1].Pos), e.Y, 0.01f);
    // Its foot stands at the tree's own position, its face towards the camera.
    EXPECT_NEAR(((v[0].Pos + v[3].Pos) / 2).getDistanceFrom(t->getAbsolutePosition()), 0.0f, 0.01f);
    const core::vector3df across = v[3].Pos - v[0].Pos, toCamera = camera->getAbsolutePosition() - t->getAbsolutePosition();
    // Zero means the quad stands square to the line of sight. Scaling by both lengths makes the
    // tolerance a cosine of 0.01, a little over half a degree, whatever the sizes.
    EXPECT_NEAR(across.dotProduct(toCamera), 0.0f, 0.01f * toCamera.getLength() * across.getLength());
}

TEST_F(TreeNodeTest, SimpleFoliageMakesEveryTreeABillboard)
{
    CTreeSceneNodeEx* t = tree("Willow", kFoliageSimple);
    EXPECT_TRUE(t->billboardOnly());
    EXPECT_EQ(t->leafNode(), nullptr);
    EXPECT_EQ(t->nearBuffer(), nullptr);
    EXPECT_EQ(seenFrom(t, 50), Detail::Billboard);
    // A course file cannot undo it.
    io::IAttributes* a = device->getFileSystem()->createEmptyAttributes();
    a->addBool("Billboard Only", false);
    a->addInt("Seed", 311);
    t->deserializeAttributes(a, nullptr);
    a->drop();
    // The foliage setting wins over the attribute, but the rest of the attributes still count:
    // seed 311 is taken over.
    EXPECT_TRUE(t->billboardOnly());
    EXPECT_EQ(t->seed(), 311);
}

TEST_F(TreeNodeTest, ASimpleFoliageBillboardHasTheSizeOfTheTreeItStandsFor)
{
    for (const char* design : {"Aspen", "Oak", "Pine", "Willow"}) {
        SCOPED_TRACE(design);
        CTreeSceneNodeEx* grown = tree(design);
        grown->changeSeed(57);
        ASSERT_NE(grown->nearBuffer(), nullptr);
        const core::vector3df e = grown->nearBuffer()->getBoundingBox().getExtent();
        grown->remove();

        CTreeSceneNodeEx* t = tree(design, kFoliageSimple);
        t->changeSeed(57);
        t->setPosition(core::vector3df(-30, 4, 80));
        ASSERT_EQ(seenFrom(t, 900), Detail::Billboard);
        t->render();
        const auto& v = t->billboardBuffer().Vertices;
        const float width = core::vector3df(e.X, 0, e.Z).getLength() * std::sqrt(2.0f) / 1.4f;
        EXPECT_NEAR(v[0].Pos.getDistanceFrom(v[1].Pos), e.Y, 0.01f);
        EXPECT_NEAR(v[0].Pos.getDistanceFrom(v[3].Pos), width, 0.01f);
        EXPECT_EQ(t->getBoundingBox().getExtent(), e);
        // The radius is half the box's space diagonal: 60 by 100 by 80 gives about 141.4 / 2 =
        // 70.7.
        EXPECT_NEAR(t->radius(), e.getLength() / 2, 0.01f);
        t->remove();
    }
}

TEST_F(TreeNodeTest, AttributesChooseTheSeedAndCanAskForABillboard)
{
    CTreeSceneNodeEx* t = tree("Aspen");
    t->getMaterial(2).Wireframe = true;  // the course file's leaf look
    io::IAttributes* a = device->getFileSystem()->createEmptyAttributes();
    t->serializeAttributes(a, nullptr);
    EXPECT_EQ(a->getAttributeAsInt("Seed"), 0);
    EXPECT_TRUE(a->existsAttribute("Billboard Only"));
    a->setAttribute("Seed", 11);
    t->deserializeAttributes(a, nullptr);
    EXPECT_EQ(t->seed(), 11);
    // The same generator asked with the near view's arguments returns the cached mesh, so the node
    // must hold the very same buffer, not just an equal one.
    STreeMesh* expected = factory->generator(t->getType())->buildTreeMesh(6, 11, true, 0);
    EXPECT_EQ(t->nearBuffer(), expected->buffer);
    ASSERT_NE(t->leafNode(), nullptr);
    EXPECT_EQ(t->leafNode()->billboards().size(), expected->leaves.size());
    EXPECT_TRUE(t->getMaterial(2).Wireframe);  // kept across the new seed
    expected->drop();

    // Seed 11 stays in the attributes; only the switch changes, and the leaf node goes with it.
    a->setAttribute("Billboard Only", true);
    t->deserializeAttributes(a, nullptr);
    a->drop();
    EXPECT_TRUE(t->billboardOnly());
    EXPECT_EQ(t->leafNode(), nullptr);
}

TEST_F(TreeNodeTest, LeafQuadsTurnOnlyWhenTheCameraMovedFarEnough)
{
    auto* leaves = new CBillboardGroupSceneNode(smgr->getRootSceneNode(), smgr, -1);
    leaves->addLeaf(core::vector3df(0, 10, 0), core::dimension2df(4, 2), 0, video::SColor(255, 200, 100, 50));
    leaves->addAxisLeaf(core::vector3df(5, 10, 0), core::dimension2df(2, 8), core::vector3df(0, 1, 0), 0,
                        video::SColor(255, 255, 255, 255));
    leaves->updateAbsolutePosition();
    placeCamera(core::vector3df(0, 10, 100), core::vector3df(0, 10, 0));
    leaves->updateQuads();
    // This refers to the live buffer, so later updateQuads calls show through it; that is why
    // before is taken as a copy.
    const auto& v = leaves->buffer().Vertices;
    // Each leaf has four vertices. Here 0 to 1 runs along the width and 0 to 3 along the height,
    // the other way round from a tree's billboard.
    EXPECT_NEAR(v[0].Pos.getDistanceFrom(v[1].Pos), 4.0f, 1e-3f);
    EXPECT_NEAR(v[0].Pos.getDistanceFrom(v[3].Pos), 2.0f, 1e-3f);
    EXPECT_NEAR(v[0].Pos.Z, 0.0f, 0.1f);  // upright, facing the camera (towards the group's centre)
    // The axis leaf hangs along its axis, whatever the view.
    EXPECT_NEAR(v[4].Pos.X, v[7].Pos.X, 1e-3f);
    EXPECT_NEAR(v[4].Pos.Y - v[7].Pos.Y, 8.0f, 1e-3f);
    const core::vector3df before = v[0].Pos;

    placeCamera(core::vector3df(20, 10, 100), core::vector3df(0, 10, 0));  // 20 units: under sqrt(1000)
    leaves->updateQuads();
    EXPECT_EQ(v[0].Pos, before);
    // From the place of the last turn this is about 141 units, well past the limit of about 31.6,
    // so the quads turn.
    placeCamera(core::vector3df(100, 10, 0), core::vector3df(0, 10, 0));
    leaves->updateQuads();
    EXPECT_NEAR(v[0].Pos.X, 0.0f, 0.1f);  // now facing +x
    EXPECT_GT(leaves->radius(), 4.0f);
    leaves->drop();
}

// A leaf facing the light gets three quarters of its colour, one facing
// away none; a directional light (whose engine record has no position) lights
// every tree from the same side, wherever it stands.
TEST_F(TreeNodeTest, LeavesAreTintedByTheDirectionTowardsTheFirstLight)
{
    video::SLight point;
    point.Type = video::ELT_POINT;
    point.Position = core::vector3df(0, 1e9f, 0);
    video::SLight sun;
    sun.Type = video::ELT_DIRECTIONAL;
    // Direction is the way the light travels, so the way towards this sun is straight up. The
    // point light is so high that 500 units to either side hardly tilt its direction, and both
    // cases expect the same colours.
    sun.Direction = core::vector3df(0, -1, 0);
    const struct {
        const char* what;
        video::SLight light;
    } cases[] = {{"point light high above", point}, {"sun overhead", sun}};
    video::IVideoDriver* driver = smgr->getVideoDriver();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        driver->deleteAllDynamicLights();
        driver->addDynamicLight(c.light);
        for (float x : {-500.f, 500.f}) {
            auto* leaves = new CBillboardGroupSceneNode(smgr->getRootSceneNode(), smgr, -1, core::vector3df(x, 0, 0));
            // Which way a leaf faces follows from its offset from the group's centre: 10 above
            // looks up, 10 below looks down.
            leaves->addLeaf(core::vector3df(0, 10, 0), core::dimension2df(4, 4), 0, video::SColor(255, 200, 100, 40));
            leaves->addLeaf(core::vector3df(0, -10, 0), core::dimension2df(4, 4), 0, video::SColor(128, 200, 100, 40));
            leaves->updateAbsolutePosition();
            leaves->OnRegisterSceneNode();
            const auto& v = leaves->buffer().Vertices;
            // Three quarters of 200, 100 and 40 are 150, 75 and 30; alpha is left alone.
            EXPECT_EQ(v[0].Color, video::SColor(255, 150, 75, 30)) << "top leaf at x " << x;
            EXPECT_EQ(v[3].Color, video::SColor(255, 150, 75, 30));
            EXPECT_EQ(v[4].Color, video::SColor(128, 0, 0, 0)) << "bottom leaf at x " << x;
            // remove() returns the parent's reference and drop() the test's own; both are needed
            // to free the group before the next one.
            leaves->remove();
            leaves->drop();
        }
    }
}

} // namespace
} // namespace kelvane
