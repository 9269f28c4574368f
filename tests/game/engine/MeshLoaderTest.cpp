// The checked mesh loader in front of the engine's OBJ reader, on the null
// device, with mesh files written into a folder of the test's own.
#include "game/engine/CheckedMeshLoader.h"

#include <gtest/gtest.h>

#include <irrlicht.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace kelvane;
using namespace irr;

namespace {

// Vertices only: each test adds its own face, whose corners count from 1, so 1 to 3 are the valid
// numbers.
const char* const kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

class MeshLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side out of each other's folder.
        dir_ = ::testing::TempDir() + "kelvane_meshes_" + std::to_string(getpid());
        std::filesystem::create_directories(dir_ + "/models");
        device_ = createDevice(video::EDT_NULL);
        ASSERT_NE(device_, nullptr);
        device_->getLogger()->setLogLevel(ELL_NONE);
        files_ = device_->getFileSystem();
        // Relative names such as models/boat.obj resolve from here, and the same spelling comes
        // back in the refused list.
        files_->changeWorkingDirectoryTo(dir_.c_str());
        smgr_ = device_->getSceneManager();
        // Must come before a test's first getMesh, or that mesh would be read without the check.
        check_ = installMeshCheck(smgr_, files_);
        ASSERT_NE(check_, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp failed, so the device may be null here.
        if (device_) device_->drop();
        std::filesystem::remove_all(dir_);
    }
    void write(const std::string& name, const std::string& text)
    {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before a test loads it.
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    }
    // Sums over the buffers of frame 0, so a mesh without buffers gives 0; the mesh must not be
    // null.
    u32 indices(scene::IAnimatedMesh* mesh)
    {
        u32 n = 0;
        for (u32 b = 0; b < mesh->getMesh(0)->getMeshBufferCount(); ++b)
            n += mesh->getMesh(0)->getMeshBuffer(b)->getIndexCount();
        return n;
    }

    std::string dir_;
    IrrlichtDevice* device_ = nullptr;
    io::IFileSystem* files_ = nullptr;
    scene::ISceneManager* smgr_ = nullptr;
    CheckedMeshLoader* check_ = nullptr;
};

TEST_F(MeshLoaderTest, ASoundMeshReachesTheEnginesReader)
{
    write("models/good.obj", std::string(kTriangle) + "vt 0 0\nf 1/1 2/1 3/1\n");
    scene::IAnimatedMesh* mesh = smgr_->getMesh("models/good.obj");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(indices(mesh), 3u);
    EXPECT_TRUE(check_->takeRefused(smgr_->getMeshCache()).empty());
}

TEST_F(MeshLoaderTest, ADamagedMeshGetsAnEmptyStandInUntilTakenThenIsCheckedAgain)
{
    write("models/boat.obj", std::string(kTriangle) + "f 1 2 9999999\n");
    scene::IAnimatedMesh* mesh = smgr_->getMesh("models/boat.obj");
    ASSERT_NE(mesh, nullptr);  // nothing else reads the bytes
    ASSERT_NE(mesh->getMesh(0), nullptr);
    EXPECT_EQ(mesh->getMesh(0)->getMeshBufferCount(), 0u);
    EXPECT_EQ(smgr_->getMesh("models/boat.obj"), mesh);  // cached while the course is built

    const std::vector<RefusedMesh> refused = check_->takeRefused(smgr_->getMeshCache());
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].file, "models/boat.obj");
    EXPECT_EQ(refused[0].problem, "line 4: a face corner names vertex 9999999 of the 3 read so far");
    EXPECT_FALSE(smgr_->getMeshCache()->isMeshLoaded("models/boat.obj"));
    EXPECT_TRUE(check_->takeRefused(nullptr).empty());

    // Still damaged on disk: one new entry shows that the file was read again and that the earlier
    // refusal was not kept.
    smgr_->getMesh("models/boat.obj");
    EXPECT_EQ(check_->takeRefused(smgr_->getMeshCache()).size(), 1u);
}

TEST_F(MeshLoaderTest, ADamagedMaterialFileRefusesItsMesh)
{
    write("models/painted.obj", std::string("mtllib painted.mtl\n") + kTriangle + "usemtl red\nf 1 2 3\n");
    // The 19 characters are 10 for the first line, 1 for its line end and 8 for the second, which
    // has none.
    write("models/painted.mtl", std::string("newmtl red\nKd 1 0 0", 19));  // cut inside its last line
    smgr_->getMesh("models/painted.obj");
    const std::vector<RefusedMesh> refused = check_->takeRefused(smgr_->getMeshCache());
    ASSERT_EQ(refused.size(), 1u);
    // The line number counts within the material file, not the mesh.
    EXPECT_EQ(refused[0].problem, "its material file models/painted.mtl: line 2: the last line has no line end: the "
                                  "file is cut short");

    write("models/painted.mtl", "newmtl red\nKd 1 0 0\n");
    scene::IAnimatedMesh* mesh = smgr_->getMesh("models/painted.obj");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(indices(mesh), 3u);
    EXPECT_EQ(mesh->getMesh(0)->getMeshBuffer(0)->getMaterial().DiffuseColor.getRed(), 255u);
    EXPECT_TRUE(check_->takeRefused(smgr_->getMeshCache()).empty());
}

TEST_F(MeshLoaderTest, AMissingMeshIsNoMeshAsBefore)
{
    EXPECT_EQ(smgr_->getMesh("models/none.obj"), nullptr);
    EXPECT_TRUE(check_->takeRefused(smgr_->getMeshCache()).empty());
}

} // namespace
