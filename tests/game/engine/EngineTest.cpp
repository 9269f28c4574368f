/*
 * Exercises the engine helpers on Irrlicht's null driver, so no window or graphics card is needed.
 * The fixture ties an EngineContext to a fresh device for each test. The tests then cover scene
 * node searches, the clip plane table, marking meshes static, and above all the engine timer,
 * where counted holds and plain stop and start act on the same device timer.
 */
#include "game/engine/EngineContext.h"
#include "game/engine/SceneHelpers.h"
#include "game/core/FourCC.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

using namespace kelvane;

namespace {

class NullScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_NE(device, nullptr);
        engine.set(device);
        smgr = device->getSceneManager();
    }
    void TearDown() override
    {
        // The context lets go of the device before the reference to it is dropped.
        engine.set(nullptr);
        device->drop();
    }
    EngineContext engine;
    EngineTimer& engineTimer() { return engine.engineTimer(); }
    irr::IrrlichtDevice* device = nullptr;
    irr::scene::ISceneManager* smgr = nullptr;
};

TEST_F(NullScene, NodeSearchStopsAtAMatch)
{
    auto* root = smgr->getRootSceneNode();
    // The tree is root over a and b, with inner under a and c under b. A search does not go below
    // a match, so inner is never found, while c is reached because b has another id.
    auto* a = smgr->addEmptySceneNode(root, fourCC("GROU"));
    auto* inner = smgr->addEmptySceneNode(a, fourCC("GROU"));
    auto* b = smgr->addEmptySceneNode(root, 5);
    auto* c = smgr->addEmptySceneNode(b, fourCC("GROU"));
    a->setName("buoy");
    inner->setName("buoy");
    NodeList found;
    findNodesById(fourCC("GROU"), found, root);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], a);
    EXPECT_EQ(found[1], c);
    found.clear();
    findNodesByName("buoy", found, root);
    EXPECT_EQ(found.size(), 1u);
    found.clear();
    // The start node is itself tested: b matches at once, which keeps its child c out of the
    // result.
    findNodesByType(irr::scene::ESNT_EMPTY, found, b);
    EXPECT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], b);
    EXPECT_EQ(findNodeById(99, root), nullptr);
}

TEST_F(NullScene, ClipPlanesReportTheZeroPlaneWhenOff)
{
    ClipPlaneTable t(device->getVideoDriver());
    t.reset();
    const irr::core::plane3df water(irr::core::vector3df(0, 1, 0), -2.f);
    t.set(3, water, true);
    EXPECT_EQ(t.get(3).Normal, water.Normal);
    t.enable(3, false);
    EXPECT_EQ(t.get(3).Normal, irr::core::vector3df(0, 0, 0));
    EXPECT_EQ(t.get(3).D, 0.f);
    // Planes can be switched on again after applyAll(false); an index outside the table, such as
    // 9, reads as off.
    t.applyAll(false);
    t.enable(3, true);
    EXPECT_TRUE(t.enabled(3));
    EXPECT_FALSE(t.enabled(9));
    t.reset();
}

TEST_F(NullScene, HoldTimerStandsStillThenCatchesUp)
{
    irr::ITimer* timer = device->getTimer();
    timer->setTime(1000);
    engineTimer().hold(true);
    // Holds nest, so two of them need two releases before the timer runs again.
    engineTimer().hold(true);
    const irr::u32 held = timer->getTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // Irrlicht's timer only moves its time on at a tick, so without this the check would pass even
    // if the hold did nothing.
    timer->tick();
    EXPECT_EQ(timer->getTime(), held);
    engineTimer().hold(false);
    EXPECT_TRUE(timer->isStopped());
    engineTimer().hold(false);
    EXPECT_FALSE(timer->isStopped());
    // Unlike a stop, a hold gives the missed time back: the 60 ms slept show up after the last
    // release, with 10 ms of slack.
    EXPECT_GE(timer->getTime(), held + 50);
    engineTimer().hold(false);  // releases below zero are ignored
    EXPECT_FALSE(timer->isStopped());
}

TEST_F(NullScene, HoldOfAStoppedTimerAddsNoTime)
{
    // Stopped by someone else (a message, a drag of the window): the water's
    // held passes must not move the game's time on.
    irr::ITimer* timer = device->getTimer();
    timer->setTime(1000);
    engineTimer().stop();
    engineTimer().hold(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    engineTimer().hold(false);
    EXPECT_TRUE(timer->isStopped());
    EXPECT_EQ(timer->getTime(), 1000u);
    engineTimer().start();
    EXPECT_FALSE(timer->isStopped());
    // Had the sleep been counted, the time would be at least 1060.
    EXPECT_LT(timer->getTime(), 1050u);
}

// Irrlicht counts stops, so two would normally need two starts. The engine timer's stop and start
// take effect at once whatever came before: one start ends two stops, and one stop ends two
// starts.
TEST_F(NullScene, EngineTimerSwitchesWhateverItsCount)
{
    engineTimer().stop();
    engineTimer().stop();
    EXPECT_TRUE(device->getTimer()->isStopped());
    engineTimer().start();
    EXPECT_FALSE(device->getTimer()->isStopped());
    engineTimer().start();
    engineTimer().stop();
    EXPECT_TRUE(device->getTimer()->isStopped());
    engineTimer().start();
}

TEST(EngineTimers, EachDeviceHoldsItsOwnTimer)
{
    // A second device (a test's, a benchmark's) must not see the other's
    // holds: a held timer stops the animators that ask it. (The engine's
    // timers themselves share one clock.)
    irr::IrrlichtDevice* first = irr::createDevice(irr::video::EDT_NULL);
    irr::IrrlichtDevice* second = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    {
        // The inner block ends both contexts while their devices still exist.
        EngineContext a(first), b(second);
        a.engineTimer().hold(true);
        EXPECT_TRUE(a.engineTimer().held());
        EXPECT_FALSE(b.engineTimer().held());
        b.engineTimer().hold(false);  // not b's hold to release
        EXPECT_TRUE(a.engineTimer().held());
        a.engineTimer().hold(false);
        EXPECT_FALSE(a.engineTimer().held());
        EXPECT_FALSE(first->getTimer()->isStopped());
    }
    second->drop();
    first->drop();
}

} // namespace

// The return value counts distinct meshes newly marked: the cube shown by two nodes and the other
// one make 2. A second pass finds nothing left to mark and returns 0, as does a null root.
TEST_F(NullScene, MeshNodesAnywhereUnderTheRootGetStaticBuffersOnce)
{
    irr::scene::IMesh* cube = smgr->getGeometryCreator()->createCubeMesh();
    auto* group = smgr->addEmptySceneNode();
    auto* inner = smgr->addMeshSceneNode(cube, group);
    smgr->addMeshSceneNode(cube, inner);  // the same mesh counts once
    irr::scene::IMesh* other = smgr->getGeometryCreator()->createCubeMesh(irr::core::vector3df(2, 2, 2));
    smgr->addMeshSceneNode(other);
    EXPECT_EQ(markStaticMeshes(smgr->getRootSceneNode()), 2);
    EXPECT_EQ(cube->getMeshBuffer(0)->getHardwareMappingHint_Vertex(), irr::scene::EHM_STATIC);
    EXPECT_EQ(cube->getMeshBuffer(0)->getHardwareMappingHint_Index(), irr::scene::EHM_STATIC);
    EXPECT_EQ(other->getMeshBuffer(0)->getHardwareMappingHint_Vertex(), irr::scene::EHM_STATIC);
    EXPECT_EQ(markStaticMeshes(smgr->getRootSceneNode()), 0);
    EXPECT_EQ(markStaticMeshes(nullptr), 0);
    cube->drop();
    other->drop();
}
