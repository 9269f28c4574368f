// The course caches on the OpenGL driver (Mesa under a virtual X server):
// the driver holds every static mesh buffer it has drawn, so a course's own
// meshes must leave the driver with the course, while the meshes the
// courses share keep their buffer objects.
#include "game/engine/CourseCaches.h"
#include "game/engine/SceneHelpers.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstdlib>
#include <string>

namespace kelvane {
namespace {

using namespace irr;

class CourseCachesGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        SIrrlichtCreationParameters params;
        params.DriverType = video::EDT_OPENGL;
        params.WindowSize = core::dimension2du(64, 64);
        device = createDeviceEx(params);
        ASSERT_NE(device, nullptr);
        driver = device->getVideoDriver();
        smgr = device->getSceneManager();
    }
    void TearDown() override
    {
        caches.release();
        for (scene::IMeshBuffer* buffer : watched) buffer->drop();
        if (device) device->drop();
    }

    // A plane of 51 x 51 vertices (well above the driver's least count for
    // a buffer object) in the mesh cache under `name`; with `shown`, a mesh
    // node shows it, and without `cached` the cache lets go of it then, as
    // the water's maker does. Returns its buffer.
    scene::IMeshBuffer* plane(const std::string& name, bool shown, bool cached = true)
    {
        scene::IAnimatedMesh* mesh = smgr->addHillPlaneMesh(name.c_str(), core::dimension2df(2, 2),
                                                            core::dimension2du(50, 50));
        if (!mesh) return nullptr;
        scene::IMesh* frame = mesh->getMesh(0);
        if (shown) smgr->addMeshSceneNode(frame);
        if (!cached) smgr->getMeshCache()->removeMesh(mesh);
        return frame->getMeshBuffer(0);
    }
    // Holds a reference of the test's, so that its count can be read after
    // everything else has let go.
    scene::IMeshBuffer* watch(scene::IMeshBuffer* buffer)
    {
        if (!buffer) return nullptr;
        buffer->grab();
        watched.push_back(buffer);
        return buffer;
    }
    // One course load as the game runs it: the old scene cleared, the new
    // one built with `build`, its meshes made static, one frame drawn.
    template <typename Build>
    void load(Build build)
    {
        smgr->clear();
        caches.startLoad(smgr->getMeshCache(), driver);
        build();
        markStaticMeshes(smgr->getRootSceneNode());
        caches.endLoad(smgr->getRootSceneNode(), smgr->getMeshCache(), driver);
        smgr->addCameraSceneNode(nullptr, core::vector3df(0, 5, -5), core::vector3df(0, 0, 0));
        ASSERT_TRUE(device->run());
        driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
        smgr->drawAll();
        driver->endScene();
    }

    IrrlichtDevice* device = nullptr;
    video::IVideoDriver* driver = nullptr;
    scene::ISceneManager* smgr = nullptr;
    CourseCaches caches;
    std::vector<scene::IMeshBuffer*> watched;  // one reference of the test's each
};

TEST_F(CourseCachesGl, ACourseMeshTheDriverDrewLeavesTheDriverAtTheNextLoad)
{
    // Shared: cached before any course, as start-up's models are.
    scene::IMeshBuffer* const shared = watch(plane("shared", false));
    scene::IMeshBuffer *water = nullptr, *ground = nullptr;
    load([&] {
        plane("shared", true);
        water = watch(plane("water", true, false));
        ground = watch(plane("ground", true));
    });
    ASSERT_TRUE(shared && water && ground);
    // The driver took a buffer object, and a reference, for each.
    ASSERT_GT(water->getReferenceCount(), 2);
    ASSERT_GT(ground->getReferenceCount(), 2);
    const s32 sharedHeld = shared->getReferenceCount();
    ASSERT_GT(sharedHeld, 2);

    for (int course = 0; course < 3; ++course) {
        load([&] { plane("shared", true); });
        EXPECT_EQ(water->getReferenceCount(), 1) << "load " << course << ": the driver still holds the water";
        EXPECT_EQ(ground->getReferenceCount(), 1) << "load " << course << ": the driver still holds the ground";
        EXPECT_EQ(shared->getReferenceCount(), sharedHeld) << "load " << course << ": the shared mesh lost its buffer";
    }
}

} // namespace
} // namespace kelvane
