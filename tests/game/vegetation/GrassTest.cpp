// The ground's population and the grass: ground heights, which grounds get
// grass, the scatter (the same at every load), the 800-quad cap, thinning
// and the distance cull.
#include "VegetationFixture.h"

#include "game/core/Random.h"
#include "settings/SettingsFile.h"
#include "game/vegetation/CGrassPatchSceneNode.h"
#include "game/vegetation/TerrainPopulation.h"

#include <thread>
#include <vector>

namespace kelvane {
namespace {

using namespace irr;

// Counts the frames in which its parent registered it.
class Probe : public scene::ISceneNode {
public:
    // The new node is also its parent's child, so the parent holds a reference beside the one
    // `new` gives the test. A test can drop its own as soon as it has read `registered`.
    Probe(scene::ISceneNode* parent, scene::ISceneManager* smgr) : ISceneNode(parent, smgr) {}
    // A node passes registration on to its children through the base class, so a count that stays
    // put means that the parent skipped its children along with itself.
    void OnRegisterSceneNode() override { ++registered; }
    void render() override {}
    const core::aabbox3df& getBoundingBox() const override { return box; }
    int registered = 0;
    core::aabbox3df box;
};

class GrassTest : public VegetationFixture {
protected:
    // Flat ground at `height` over x, z in [-half, half] of many triangles.
    scene::ISceneNode* addGround(float half, float height, const char* name = "terrain")
    {
        // The tiles are half/10 wide and there are 20 a side, so the plane spans 2 * half: for
        // 1000, tiles of 100 and a width of 2000. The scene manager caches meshes by name, so a
        // ground of another size in the same scene needs another name.
        scene::IAnimatedMesh* mesh = smgr->addHillPlaneMesh(name, core::dimension2df(half / 10, half / 10), core::dimension2du(20, 20));
        scene::ISceneNode* node = smgr->addMeshSceneNode(mesh->getMesh(0), nullptr, -1, core::vector3df(0, height, 0));
        node->setName(name);
        node->updateAbsolutePosition();
        return node;
    }
    int patches() const
    {
        // Only direct children of the root are looked at; the cast gives null for other nodes, and
        // the comparison adds 0 or 1.
        int n = 0;
        for (scene::ISceneNode* c : smgr->getRootSceneNode()->getChildren()) n += dynamic_cast<CGrassPatchSceneNode*>(c) != nullptr;
        return n;
    }
    SettingsFile course;
};

TEST_F(GrassTest, TerrainHeightIsTheHighestGroundNeverBelowTheWater)
{
    addGround(1000, 5);
    scene::ISceneNode* low = addGround(100, -3, "lakebed");
    low->setPosition(core::vector3df(3000, -3, 0));
    TerrainPopulation ground(smgr, course, kFoliageTrees);
    ASSERT_NE(ground.selector(), nullptr);
    // With tiles 100 wide, 0 falls on a line shared by several triangles, while 12.5 and -333.3
    // fall inside tiles. Both kinds of hit must give the same height.
    for (float x : {-990.0f, -333.3f, 0.0f, 12.5f, 777.0f})
        for (float z : {-990.0f, -40.0f, 0.0f, 501.0f, 989.0f}) EXPECT_NEAR(ground.getTerrainHeight(x, z), 5.0f, 1e-3f) << x << "," << z;
    // These two points lie beyond the ground's edge at 1000, where the height falls back to the
    // water level, 0.
    EXPECT_EQ(ground.getTerrainHeight(1200, 0), 0.0f);
    EXPECT_EQ(ground.getTerrainHeight(0, -5000), 0.0f);
    EXPECT_EQ(patches(), 0);  // foliage "trees"
}

TEST_F(GrassTest, OnlyAllFoliageOnAHittableGroundGetsTheGrid)
{
    // `foliage` is an index into `keys::foliage`. The 100 comes from a ground 2000 wide cut into
    // patches of 200, so 10 by 10.
    const struct {
        int foliage;
        bool meshGround;
        int patches;
    } cases[] = {{0, true, 0}, {1, true, 0}, {2, true, 100}, {2, false, 0}};
    for (const auto& c : cases) {
        // The cases share one scene manager. Without this, the grounds and patches of earlier
        // cases would still be counted.
        smgr->clear();
        if (c.meshGround) addGround(1000, 5);
        else smgr->addEmptySceneNode()->setName("terrain");
        // The patches become children of the root while this is constructed; no other call is
        // needed before counting them.
        TerrainPopulation ground(smgr, course, keys::foliage.at(c.foliage));
        EXPECT_EQ(ground.selector() != nullptr, c.meshGround);
        EXPECT_EQ(patches(), c.patches) << c.foliage;
    }
}

TEST_F(GrassTest, AGroundBoxOf2000IsCutInto100PatchesOf200)
{
    addGround(1000, 5);
    TerrainPopulation ground(smgr, course, kFoliageAll);
    std::vector<CGrassPatchSceneNode*> all;
    for (scene::ISceneNode* c : smgr->getRootSceneNode()->getChildren())
        if (auto* p = dynamic_cast<CGrassPatchSceneNode*>(c)) all.push_back(p);
    ASSERT_EQ(all.size(), 100u);
    // A patch's node sits at the middle of its cell: the first cell runs from -1000 to -800, hence
    // -900. Z advances before X, so index 55 is column 5, row 5, centred on (100, 100) and well
    // inside the ground.
    EXPECT_EQ(all[0]->getPosition(), core::vector3df(-900, 0, -900));
    EXPECT_EQ(all[1]->getPosition(), core::vector3df(-900, 0, -700));
    EXPECT_EQ(all[0]->getMaterial(0).MaterialType, video::EMT_TRANSPARENT_ALPHA_CHANNEL);
    EXPECT_FALSE(all[0]->getMaterial(0).Lighting);
    // Half of the first column's tries fall off the ground's edge (the
    // layout's half-cell offset); an inner patch keeps all 400.
    EXPECT_LT(all[0]->tufts().size(), 400u);
    EXPECT_EQ(all[55]->tufts().size(), 400u);
}

// Builds a patch on a thread of its own, so that it can't depend on numbers drawn earlier on the
// caller's thread. The tufts are copied out before the last reference is dropped, and the
// immediate join keeps the captured references valid and the scene manager in use by one thread at
// a time.
std::vector<SGrassParticle> scatterOnFreshThread(scene::ISceneManager* smgr, const TerrainPopulation& ground, GrassArea area)
{
    std::vector<SGrassParticle> tufts;
    std::thread([&] {
        auto* patch = new CGrassPatchSceneNode(nullptr, ground, smgr, area);
        tufts = patch->tufts();
        patch->remove();
        patch->drop();
    }).join();
    return tufts;
}

TEST_F(GrassTest, EveryLoadScattersTheSameGrass)
{
    addGround(1000, 5);
    // This foliage setting plants no patches of its own but still answers height queries, so the
    // test can build its patches by hand.
    TerrainPopulation ground(smgr, course, kFoliageTrees);
    const GrassArea area{0, 0, 200, 200};
    randomSeed(777);  // this thread's numbers do not matter
    const auto first = scatterOnFreshThread(smgr, ground, area);
    // Moves this thread's generator on between the two loads. A scatter that drew from it would
    // start from another state the second time and differ.
    randomNumber();
    const auto second = scatterOnFreshThread(smgr, ground, area);
    // One tuft is tried per 100 square units: 200 * 200 / 100 = 400.
    ASSERT_EQ(first.size(), 400u);
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].position, second[i].position);
        EXPECT_EQ(first[i].column, second[i].column);
        EXPECT_EQ(first[i].row, second[i].row);
    }
    for (std::size_t i = 0; i < first.size(); ++i) {
        const SGrassParticle& t = first[i];
        ASSERT_GE(t.column, 0);
        ASSERT_LT(t.column, 4);
        // Rows other than 0 may appear only among the first 30 tufts.
        ASSERT_TRUE(i < 30 || t.row == 0);
        // Centred 3.125 above the ground, 12.5 tall, upright.
        EXPECT_NEAR(t.position.Y, 5 + 3.125f, 1e-3f);
        EXPECT_NEAR(t.corners[1].Y - t.corners[0].Y, 12.5f, 1e-3f);
        // Corners 0 and 3 are the two ends of one horizontal edge. Leaving Y out and taking the
        // length gives the width whichever way the tuft is turned.
        const float width = core::vector3df(t.corners[0].X - t.corners[3].X, 0, t.corners[0].Z - t.corners[3].Z).getLength();
        EXPECT_GE(width, 5.0f - 1e-3f);
        EXPECT_LE(width, 12.5f + 1e-3f);
        // In the area moved by half its size towards -x and -z.
        EXPECT_GE(t.position.X + 100, -100.001f);
        // Tuft positions are relative to the patch's node, which stands at the area's middle, 100.
        // Adding it gives scene coordinates from -100 to 100 for an area given as 0 to 200.
        EXPECT_LE(t.position.X + 100, 100.001f);
    }
}

TEST_F(GrassTest, WaterAndSmallAreasGetNoTufts)
{
    addGround(100, 5);
    TerrainPopulation ground(smgr, course, kFoliageTrees);
    // The area lies far outside the ground, so its height is 0 throughout, which counts as water.
    auto* water = new CGrassPatchSceneNode(nullptr, ground, smgr, GrassArea{2000, 2000, 2200, 2200});
    EXPECT_TRUE(water->tufts().empty());
    auto* probe = new Probe(water, smgr);
    // The camera is 20 units above the patch's middle, so distance can't be why the probe isn't
    // registered; the empty patch has to be the reason.
    placeCamera(core::vector3df(2100, 20, 2100), core::vector3df(2100, 0, 2000));
    water->OnRegisterSceneNode();
    EXPECT_EQ(probe->registered, 0);
    probe->drop();
    water->drop();
    // 9.9 * 10 is 99 square units, just short of the 100 that earn one tuft.
    auto* small = new CGrassPatchSceneNode(nullptr, ground, smgr, GrassArea{0, 0, 9.9f, 10});
    EXPECT_TRUE(small->tufts().empty());
    small->drop();
}

TEST_F(GrassTest, APatchDrawsAtMost800QuadsAndThinsAndCullsWithDistance)
{
    addGround(1000, 5);
    TerrainPopulation ground(smgr, course, kFoliageTrees);
    auto* patch = new CGrassPatchSceneNode(nullptr, ground, smgr, GrassArea{100, 100, 500, 350});
    // 400 * 250 / 100 gives 1000 tufts, deliberately more than the 800 quads that can be drawn.
    ASSERT_EQ(patch->tufts().size(), 1000u);
    auto* probe = new Probe(patch, smgr);
    const core::vector3df centre = patch->getBoundingBox().getCenter() + patch->getAbsolutePosition();

    // The offset of 1 in z keeps the view from pointing exactly along the vertical axis, where an
    // upright up vector would leave the camera's orientation undefined.
    placeCamera(centre + core::vector3df(0, 400, 1), centre);
    patch->OnRegisterSceneNode();
    patch->render();
    EXPECT_EQ(probe->registered, 1);
    EXPECT_EQ(patch->quadsDrawn(), 800u);
    EXPECT_EQ(patch->vertices().size(), 3200u);
    // Quads are written in tuft order, four vertices each, so with nothing thinned the first
    // vertex belongs to tuft 0.
    EXPECT_EQ(patch->vertices()[0].Pos, patch->tufts()[0].corners[0]);

    // Beyond about 707 units the earliest tufts of row 0 drop out.
    placeCamera(centre + core::vector3df(0, 0, 900), centre);
    // Rendering alone picks the quads for the current camera. Registration isn't repeated here, so
    // the probe's count stays at 1 for the checks below.
    patch->render();
    const u32 thinned = patch->quadsDrawn();
    EXPECT_LT(thinned, 800u);
    EXPECT_GT(thinned, 300u);
    // Only row 0 thins out. If tuft 0 has another row, it is still drawn first and the check
    // wouldn't hold.
    if (patch->tufts()[0].row == 0) {
        EXPECT_NE(patch->vertices()[0].Pos, patch->tufts()[0].corners[0]);
    }

    // The cull distance lies between 1200 and 1300: the first still registers the children, the
    // second leaves the count unchanged.
    placeCamera(centre + core::vector3df(0, 0, 1200), centre);
    patch->OnRegisterSceneNode();
    EXPECT_EQ(probe->registered, 2);
    placeCamera(centre + core::vector3df(0, 0, 1300), centre);
    patch->OnRegisterSceneNode();
    EXPECT_EQ(probe->registered, 2);
    probe->drop();
    patch->drop();
}

} // namespace
} // namespace kelvane
