/*
 * Loads every generated course into a scene and checks that it can be raced on: ground, sky,
 * buoys, ramps and path. The Course fixture mounts the resource archives, registers a factory for
 * two node types that Irrlicht does not know, reads the course's settings and loads the scene they
 * name, in that order. The factory's list of recorded nodes then feeds the sky and path tests; the
 * path's points come from the separate file its node names. The archive test at the end uses the
 * plain GameFolder fixture and mounts the archives itself.
 */
#include "GameFolder.h"

#include "game/ase/AseFile.h"
#include "game/ase/AseShape.h"
#include "settings/SettingsFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

using namespace irr;

namespace {

// Stands in for the game's path and sky nodes: records what the scene file
// hands a node of those types.
class RecordingNode : public scene::ISceneNode {
public:
    RecordingNode(scene::ISceneNode* parent, scene::ISceneManager* mgr, bool sky) : ISceneNode(parent, mgr), sky_(sky) {
        // One material per sky face. The scene loader fills only as many materials as the node
        // reports, so without these slots the textures would be lost.
        materials_.resize(sky ? 6 : 0);
    }
    void render() override {}
    const core::aabbox3df& getBoundingBox() const override { return box_; }
    u32 getMaterialCount() const override { return static_cast<u32>(materials_.size()); }
    // No bounds check: i must be below getMaterialCount(). The vector keeps its size after
    // construction, so the references stay valid.
    video::SMaterial& getMaterial(u32 i) override { return materials_[i]; }
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override {
        // The base class reads the common attributes such as name and position; without this call
        // the node would lose them.
        ISceneNode::deserializeAttributes(in, options);
        if (!sky_) {
            fileName = in->getAttributeAsString("Filename").c_str();
            reverse = in->getAttributeAsBool("Reverse Spline");
        }
    }
    bool isSky() const { return sky_; }

    std::string fileName;
    bool reverse = false;

private:
    bool sky_;
    core::aabbox3df box_{-1, -1, -1, 1, 1, 1};
    std::vector<video::SMaterial> materials_;
};

// The scene manager offers a type name to its factories until one returns a node. This one answers
// only by name, so the lookups by number and the type listing report nothing.
class RecordingFactory : public scene::ISceneNodeFactory {
public:
    explicit RecordingFactory(scene::ISceneManager* mgr) : mgr_(mgr) {}
    scene::ISceneNode* addSceneNode(scene::ESCENE_NODE_TYPE, scene::ISceneNode*) override { return nullptr; }
    scene::ISceneNode* addSceneNode(const c8* typeName, scene::ISceneNode* parent) override {
        const std::string type = typeName;
        // Null passes the type on to the other factories, which keeps the built-in nodes working.
        if (type != "splineSceneNode" && type != "fogSkybox") return nullptr;
        auto* node = new RecordingNode(parent ? parent : mgr_->getRootSceneNode(), mgr_, type == "fogSkybox");
        nodes.push_back(node);
        // The parent took its own reference in the constructor, so this gives up the creator's one
        // and the node lives as long as the scene keeps it. The pointers in nodes own nothing.
        node->drop();
        return node;
    }
    u32 getCreatableSceneNodeTypeCount() const override { return 0; }
    scene::ESCENE_NODE_TYPE getCreateableSceneNodeType(u32) const override { return scene::ESNT_UNKNOWN; }
    const c8* getCreateableSceneNodeTypeName(u32) const override { return nullptr; }
    const c8* getCreateableSceneNodeTypeName(scene::ESCENE_NODE_TYPE) const override { return nullptr; }

    std::vector<RecordingNode*> nodes;

private:
    scene::ISceneManager* mgr_;
};

// Returns bare file names, sorted because a directory is listed in no fixed order. The test suite
// is built from this list before any test runs, so the levels folder must exist by then; the
// iterator throws if it does not.
std::vector<std::string> courseFiles() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(std::string(KELVANE_GAME_DIR) + "/levels"))
        if (e.path().extension() == ".cfg") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Goes through Irrlicht's file system, so names inside mounted archives work too. A file that
// cannot be opened gives an empty string, just like an empty file.
std::string readAll(io::IFileSystem* files, const std::string& name) {
    io::IReadFile* file = files->createAndOpenFile(name.c_str());
    if (!file) return {};
    std::string text(static_cast<std::size_t>(file->getSize()), '\0');
    file->read(text.data(), static_cast<u32>(text.size()));
    file->drop();
    return text;
}

} // namespace

// With no course files the Course tests would have nothing to run on; this test fails in that
// case.
TEST(CourseCatalogue, HoldsAtLeastThreeCourses) { EXPECT_GE(courseFiles().size(), 3u); }

class Course : public GameFolder, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        // Must come first: it provides the files and scene used below.
        GameFolder::SetUp();
        // As the game mounts them: names without regard to case, paths kept.
        for (const auto& e : std::filesystem::directory_iterator(std::string(KELVANE_GAME_DIR) + "/resources"))
            if (e.path().extension() == ".kva") {
                // The type is given outright because .kva is not an extension Irrlicht takes for a
                // zip. The path is relative to the device's working directory, unlike the one the
                // loop walks.
                ASSERT_TRUE(files->addFileArchive(("resources/" + e.path().filename().string()).c_str(), true, false, io::EFAT_ZIP));
            }
        factory = new RecordingFactory(scene);
        // Has to happen before loadScene, or the path and sky nodes would not be created. The
        // scene manager takes its own reference, so the pointer stays usable after the drop.
        scene->registerSceneNodeFactory(factory);
        factory->drop();
        kelvane::SettingsFile settings;
        settings.parse(readAll(files, "levels/" + GetParam()));
        sceneFile = "terrain/" + settings.getString("terrain", "level0.irr");
        ASSERT_TRUE(scene->loadScene(sceneFile.c_str())) << sceneFile;
        ground = scene->getSceneNodeFromName("terrain");
        ASSERT_NE(ground, nullptr);
    }

    // Height of the ground under (x, z), or -1000 when there is none.
    float groundHeight(scene::ITriangleSelector* selector, float x, float z) {
        // The ray runs straight down and the hit nearest its start counts, so where surfaces
        // overlap this is the highest one.
        core::line3df ray(x, 5000, z, x, -5000, z);
        core::vector3df hit;
        core::triangle3df triangle;
        scene::ISceneNode* node = nullptr;
        if (!scene->getSceneCollisionManager()->getCollisionPoint(ray, selector, hit, triangle, node)) return -1000;
        return hit.Y;
    }

    RecordingFactory* factory = nullptr;
    std::string sceneFile;
    scene::ISceneNode* ground = nullptr;
};

TEST_P(Course, GroundIsATexturedLakeWithShores) {
    // The path test casts ground to a mesh node without a check and relies on this type.
    ASSERT_EQ(ground->getType(), scene::ESNT_OCTREE);
    ASSERT_GE(ground->getMaterialCount(), 1u);
    const video::SMaterial& m = ground->getMaterial(0);
    ASSERT_NE(m.getTexture(0), nullptr);
    // A detail map blends a second texture over the first, so it needs both.
    if (m.MaterialType == video::EMT_DETAIL_MAP) {
        EXPECT_NE(m.getTexture(1), nullptr);
    }
    // The water is y = 0: the bed must lie below and the shores above it.
    const core::aabbox3df box = ground->getTransformedBoundingBox();
    EXPECT_LT(box.MinEdge.Y, -5.0f);
    EXPECT_GT(box.MaxEdge.Y, 20.0f);
    EXPECT_GT(box.getExtent().X, 2000.0f);
}

TEST_P(Course, SkyBoxHasSixFacesAndThePathFileIsThere) {
    int skies = 0, paths = 0;
    for (RecordingNode* node : factory->nodes) {
        if (node->isSky()) {
            ++skies;
            for (u32 i = 0; i < 6; ++i) {
                EXPECT_NE(node->getMaterial(i).getTexture(0), nullptr) << "face " << i;
                EXPECT_FALSE(node->getMaterial(i).Lighting);
            }
        } else {
            ++paths;
            // Looks in the mounted archives as well as on disk.
            EXPECT_TRUE(files->existFile(node->fileName.c_str())) << node->fileName;
        }
    }
    EXPECT_EQ(skies, 1);
    // Exactly one path, so the path test's pick of a node that is not the sky is unambiguous.
    EXPECT_EQ(paths, 1);
}

TEST_P(Course, BuoysAndRampMarkersStandOnTheWater) {
    core::array<scene::ISceneNode*> all;
    scene->getSceneNodesFromType(scene::ESNT_ANY, all);
    int buoys = 0, ramps = 0;
    for (u32 i = 0; i < all.size(); ++i) {
        const std::string name = all[i]->getName();
        if (name == "buoy") {
            ++buoys;
            auto* mesh = static_cast<scene::IMeshSceneNode*>(all[i]);
            // The cast above checks nothing, so the type must be confirmed before mesh is used.
            ASSERT_EQ(all[i]->getType(), scene::ESNT_MESH);
            EXPECT_NE(mesh->getMesh(), nullptr);
            EXPECT_NE(mesh->getMaterial(0).getTexture(0), nullptr);
        }
        if (name == "ramp") ++ramps;
        if (name == "buoy" || name == "ramp") {
            EXPECT_FLOAT_EQ(all[i]->getAbsolutePosition().Y, 0.0f);
        }
    }
    EXPECT_GE(buoys, 3);
    EXPECT_GE(ramps, 1);
}

TEST_P(Course, PathIsAClosedShapeThatStaysOnOpenWater) {
    RecordingNode* pathNode = nullptr;
    for (RecordingNode* node : factory->nodes)
        if (!node->isSky()) pathNode = node;
    ASSERT_NE(pathNode, nullptr);
    kelvane::ase::File ase;
    ASSERT_TRUE(ase.load(readAll(files, pathNode->fileName), kelvane::ase::kShapes));
    ASSERT_GE(ase.shapeCount(), 1u);
    const kelvane::ase::Shape* shape = ase.getShape(0);
    ASSERT_FALSE(shape->lines.empty());
    const kelvane::ase::ShapeLine& line = *shape->lines[0];
    EXPECT_TRUE(line.closed);
    EXPECT_EQ(line.vertexCount, static_cast<int>(line.vertices.size()));
    EXPECT_FALSE(line.knots.empty());
    EXPECT_FALSE(line.interps.empty());
    ASSERT_GE(line.vertices.size(), 8u);

    // The game puts the path at (shape x, 0, shape y); the boats ride 15 to
    // either side of it, so the water must be clear well beyond that.
    auto* octree = static_cast<scene::IMeshSceneNode*>(ground);
    // Passing the node makes hits come out in world coordinates, with the ground's position and
    // scale applied. The selector belongs to the caller and is dropped after the loop.
    scene::ITriangleSelector* selector = scene->createOctreeTriangleSelector(octree->getMesh(), ground);
    float length = 0;
    const std::size_t n = line.vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
        const kelvane::ase::Vec3& a = line.vertices[i];
        // The modulo closes the lap: with 8 vertices, segment 7 runs from vertex 7 back to 0.
        const kelvane::ase::Vec3& b = line.vertices[(i + 1) % n];
        const float dx = b.x - a.x, dz = b.y - a.y, len = std::sqrt(dx * dx + dz * dz);
        length += len;
        // Samples the start and middle of each segment; its end is the start of the next.
        for (float t : {0.0f, 0.5f})
            for (float side : {-30.0f, 0.0f, 30.0f}) {
                // (-dz, dx) / len is the unit vector across the path. For a segment with dx = 100
                // and dz = 0, t = 0.5 and side = 30 give the point 50 along and 30 across.
                const float x = a.x + dx * t - dz / len * side, z = a.y + dz * t + dx / len * side;
                EXPECT_LT(groundHeight(selector, x, z), -2.0f) << "vertex " << i << " side " << side;
            }
    }
    selector->drop();
    // The path runs one vertex per equal share of the race clock, so equal
    // spacing means an even speed round the lap.
    for (std::size_t i = 0; i < n; ++i) {
        const kelvane::ase::Vec3& a = line.vertices[i];
        const kelvane::ase::Vec3& b = line.vertices[(i + 1) % n];
        EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y), length / n, 0.03f * length / n) << "segment " << i;
    }
    // Ramps need more than 80 units of path per 2 s of race at the default
    // 120 s round: a lap of well over 4800.
    EXPECT_GT(length, 5000.0f);
}

INSTANTIATE_TEST_SUITE_P(Generated, Course, ::testing::ValuesIn(courseFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // Turns level0.cfg into level0. GoogleTest accepts only letters,
                             // digits and underscores here and no duplicates, which limits how
                             // course files may be named.
                             return std::filesystem::path(info.param).stem().string();
                         });

TEST_F(GameFolder, ResourceArchiveMountsAndListsItsFiles) {
    int archives = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::string(KELVANE_GAME_DIR) + "/resources")) {
        if (e.path().extension() != ".kva") continue;
        ++archives;
        io::IFileArchive* archive = nullptr;
        // The last argument receives the mounted archive. The file system owns it, so it is not
        // dropped here.
        ASSERT_TRUE(files->addFileArchive(("resources/" + e.path().filename().string()).c_str(), true, false, io::EFAT_ZIP, "", &archive));
        ASSERT_NE(archive, nullptr);
        const io::IFileList* list = archive->getFileList();
        ASSERT_GT(list->getFileCount(), 3u);
        int scenes = 0;
        for (u32 i = 0; i < list->getFileCount(); ++i) {
            const std::string name = list->getFullFileName(i).c_str();
            // The length check keeps size() - 4 from wrapping round on a shorter name.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".irr") == 0) ++scenes;
            // Every entry reads back whole (stored or deflated).
            io::IReadFile* file = archive->createAndOpenFile(i);
            ASSERT_NE(file, nullptr) << name;
            std::string bytes(static_cast<std::size_t>(file->getSize()), '\0');
            EXPECT_EQ(file->read(bytes.data(), static_cast<u32>(bytes.size())), static_cast<s32>(bytes.size())) << name;
            file->drop();
        }
        EXPECT_EQ(scenes, 1);
    }
    // Without this, a folder with no archives would pass, as the loop body would not run.
    EXPECT_GE(archives, 1);
}
