// The bundled courses' trees, as the scene files plant them: every trunk
// stands on the ground, its foot neither floating above a slope nor sunk.
#include "VegetationFixture.h"

#include "settings/SettingsFile.h"
#include "game/vegetation/CTovrinTreeSceneNodeFactory.h"
#include "game/vegetation/CTreeSceneNode.h"
#include "game/vegetation/TerrainPopulation.h"

#include <string>

namespace kelvane {
namespace {

using namespace irr;

class CourseTreesTest : public VegetationFixture {};

TEST_F(CourseTreesTest, EveryTrunkStandsOnTheGround)
{
    auto* factory = new CTovrinTreeSceneNodeFactory(device, smgr, kFoliageTrees);
    smgr->registerSceneNodeFactory(factory);
    factory->drop();
    for (const char* course : {"alpine_narrows", "island_loop", "meadow_lake"}) {
        SCOPED_TRACE(course);
        device->getFileSystem()->addFileArchive((std::string("resources/") + course + ".kva").c_str(), false, false,
                                               io::EFAT_ZIP);
        smgr->clear();
        ASSERT_TRUE(smgr->loadScene((std::string("terrain/") + course + ".irr").c_str()));
        smgr->getRootSceneNode()->OnAnimate(0);  // places every node
        // The heights need nothing of the course's own file.
        TerrainPopulation ground(smgr, SettingsFile{}, kFoliageTrees);
        int trees = 0;
        for (scene::ISceneNode* node : smgr->getRootSceneNode()->getChildren()) {
            bool tree = false;
            for (int d = 0; d < CTovrinTreeSceneNodeFactory::kDesignCount; ++d)
                tree |= static_cast<u32>(node->getType()) == treeNodeType(d);
            if (!tree) continue;
            ++trees;
            auto* t = static_cast<CTreeSceneNodeEx*>(node);
            ASSERT_NE(t->nearBuffer(), nullptr);
            const core::vector3df foot = t->getAbsolutePosition();
            const float below = ground.getTerrainHeight(foot.X, foot.Z) - foot.Y;
            EXPECT_GE(below, 0.f) << "tree at " << foot.X << ", " << foot.Z << " floats";
            // Its foot is the lowest ground under the trunk: on the steepest
            // slope a tree stands on, some 7 units below the middle.
            EXPECT_LE(below, 8.f) << "tree at " << foot.X << ", " << foot.Z << " is sunk";
            // The trunk's bottom ring: under the ground all round.
            const auto* v = static_cast<const video::S3DVertex*>(t->nearBuffer()->getVertices());
            for (u32 i = 0; i < t->nearBuffer()->getVertexCount(); ++i) {
                if (v[i].Pos.Y > 0.01f) break;
                core::vector3df p = v[i].Pos;
                t->getAbsoluteTransformation().transformVect(p);
                EXPECT_LE(p.Y, ground.getTerrainHeight(p.X, p.Z) + 0.1f) << "trunk edge at " << p.X << ", " << p.Z;
            }
        }
        EXPECT_GT(trees, 20);
    }
}

} // namespace
} // namespace kelvane
