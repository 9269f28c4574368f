#include "game/effects/CWakeParticleSystemSceneNode.h"
#include "game/effects/GravityAffector.h"
#include "game/effects/TexScrollAnimator.h"
#include "game/engine/EngineContext.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <vector>

using namespace irr;
using kelvane::CWakeParticleSystemSceneNode;
using kelvane::GravityAffector;

namespace {

// Hands out the particles a test lines up for the next call, and counts calls.
class ScriptedEmitter : public scene::IParticleEmitter {
public:
    // Tests may still edit these entries, for instance their colour or position, until the next
    // update takes them.
    std::vector<scene::SParticle> next;
    int calls = 0;

    // `n` particles at the node's origin, moving by `velocity` per ms, born now.
    void line_up(u32 n, u32 lifeMs, const core::vector3df& velocity = {})
    {
        // Replaces whatever was still queued, so two calls in a row do not add up.
        next.assign(n, scene::SParticle{});
        for (scene::SParticle& p : next) {
            // Both velocities are set alike, so a test can check that the node turns the starting
            // one as well as the current one.
            p.vector = p.startVector = velocity;
            endTime_ = lifeMs;
        }
    }
    // Stamps the queued particles with the current time and hands them over once; a further call
    // without a new line_up returns 0. The elapsed time in the second parameter is ignored, so the
    // number born depends on the test alone and not on a rate.
    s32 emitt(u32 now, u32, scene::SParticle*& out) override
    {
        ++calls;
        for (scene::SParticle& p : next) {
            p.startTime = now;
            p.endTime = now + endTime_;
        }
        // The caller gets a bare pointer into this copy, so the copy has to outlive the call. It
        // stays valid until the next emitt overwrites it.
        given_ = next;
        next.clear();
        out = given_.data();
        return static_cast<s32>(given_.size());
    }
    // The setters and getters from here on exist to satisfy the interface and have no effect on
    // what is emitted.
    void setDirection(const core::vector3df&) override {}
    void setMinParticlesPerSecond(u32) override {}
    void setMaxParticlesPerSecond(u32) override {}
    void setMinStartColor(const video::SColor&) override {}
    void setMaxStartColor(const video::SColor&) override {}
    void setMaxStartSize(const core::dimension2df&) override {}
    void setMinStartSize(const core::dimension2df&) override {}
    void setMinLifeTime(u32) override {}
    void setMaxLifeTime(u32) override {}
    void setMaxAngleDegrees(s32) override {}
    // Some getters return references, which is why plain members stand behind them.
    const core::vector3df& getDirection() const override { return dir_; }
    u32 getMinParticlesPerSecond() const override { return 0; }
    u32 getMaxParticlesPerSecond() const override { return 0; }
    const video::SColor& getMinStartColor() const override { return colour_; }
    const video::SColor& getMaxStartColor() const override { return colour_; }
    const core::dimension2df& getMaxStartSize() const override { return size_; }
    const core::dimension2df& getMinStartSize() const override { return size_; }
    u32 getMinLifeTime() const override { return 0; }
    u32 getMaxLifeTime() const override { return 0; }
    s32 getMaxAngleDegrees() const override { return 0; }

private:
    std::vector<scene::SParticle> given_;
    // Holds a lifetime in milliseconds, not a point in time; emitt adds the current time to it.
    u32 endTime_ = 0;
    core::vector3df dir_;
    video::SColor colour_;
    core::dimension2df size_;
};

class WakeNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device_ = createDevice(video::EDT_NULL, core::dimension2du(640, 480));
        ASSERT_NE(device_, nullptr);
        smgr_ = device_->getSceneManager();
        node_ = new CWakeParticleSystemSceneNode(smgr_->getRootSceneNode(), smgr_, -1, {}, {}, true);
        // The parent took its own reference when the node was attached, so giving up the creating
        // one leaves the scene as owner. The emitter below is passed to the node in the same way.
        node_->drop();
        emitter_ = new ScriptedEmitter;
        node_->setEmitter(emitter_);
        emitter_->drop();
    }
    // Releasing the device takes the scene down with it, including the node and the emitter, so
    // neither is dropped here.
    void TearDown() override { device_->drop(); }

    void moveTo(const core::vector3df& p)
    {
        node_->setPosition(p);
        // setPosition changes only the relative transform. The tests call update directly instead
        // of drawing the scene, so the absolute transform is refreshed by hand.
        node_->updateAbsolutePosition();
    }

    IrrlichtDevice* device_ = nullptr;
    scene::ISceneManager* smgr_ = nullptr;
    CWakeParticleSystemSceneNode* node_ = nullptr;
    ScriptedEmitter* emitter_ = nullptr;  // held by the node
};

TEST_F(WakeNodeTest, FirstUpdateOnlyRecordsTheTime)
{
    emitter_->line_up(3, 1000, core::vector3df(0.01f, 0, 0));
    node_->update(500);
    // The emitter is not even asked, because there is no earlier time to measure a frame from.
    EXPECT_EQ(emitter_->calls, 0);
    EXPECT_TRUE(node_->particles().empty());
}

TEST_F(WakeNodeTest, SpreadsEachBatchBackAlongThePathTravelled)
{
    node_->update(1000);
    node_->update(1050);  // the position from which the next frame's path runs
    moveTo(core::vector3df(10, 0, 0));
    emitter_->line_up(5, 1000);
    node_->update(1150);

    const std::vector<scene::SParticle>& p = node_->particles();
    ASSERT_EQ(p.size(), 5u);
    // The node covers 10 units in the 100 ms from 1050 to 1150. Shared among five particles, that
    // is 2 units and 20 ms per step, so particle 2 sits at 10 - 4 = 6 and was born at 1150 - 40 =
    // 1110. They have no speed, so nothing else shifts them.
    const float back[5] = {0, 2, 4, 6, 8};
    const u32 born[5] = {1150, 1130, 1110, 1090, 1070};
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(p[k].pos.X, 10.f - back[k], 1e-4f) << k;
        EXPECT_EQ(p[k].startTime, born[k]) << k;
        // The end time moves back together with the birth time, which leaves each particle its
        // full 1000 ms.
        EXPECT_EQ(p[k].endTime, born[k] + 1000) << k;
    }
}

TEST_F(WakeNodeTest, NewParticlesTakeTheNodesPlaceAndTurn)
{
    // Set before moveTo, whose refresh of the absolute transform then takes in the turn as well as
    // the place.
    node_->setRotation(core::vector3df(0, 90, 0));
    moveTo(core::vector3df(3, 4, 5));
    node_->update(1000);
    // With the node at rest between these updates, the travelled path has no length and the
    // particle is not spread back.
    node_->update(1025);
    emitter_->line_up(1, 1000, core::vector3df(0, 0, 0.01f));
    node_->update(1050);
    ASSERT_EQ(node_->particles().size(), 1u);
    const scene::SParticle& p = node_->particles()[0];
    // Born at the node and moved for the frame along the turned direction.
    EXPECT_NEAR(p.vector.X, 0.01f, 1e-6f);
    // A quarter turn about Y carries +Z onto +X. The speed of 0.01 per ms over the 25 ms frame
    // then adds the 0.25 expected in X.
    EXPECT_NEAR(p.vector.Z, 0.f, 1e-6f);
    EXPECT_NEAR(p.startVector.X, 0.01f, 1e-6f);
    EXPECT_NEAR(p.pos.X, 3.f + 0.25f, 1e-4f);
    EXPECT_NEAR(p.pos.Y, 4.f, 1e-4f);
    EXPECT_NEAR(p.pos.Z, 5.f, 1e-4f);
}

TEST_F(WakeNodeTest, ParticlesMoveWithTheFrameTimeAndExpire)
{
    node_->update(1000);
    // Born at 1020 with 100 ms to live, it ends at 1120. It moves 20 * 0.01 = 0.2 in its first
    // frame and 100 * 0.01 = 1.0 in the next, giving 1.2.
    emitter_->line_up(1, 100, core::vector3df(0.01f, 0, 0));
    node_->update(1020);
    EXPECT_NEAR(node_->particles()[0].pos.X, 0.2f, 1e-5f);
    node_->update(1120);  // the end time is now: still alive
    ASSERT_EQ(node_->particles().size(), 1u);
    EXPECT_NEAR(node_->particles()[0].pos.X, 1.2f, 1e-5f);
    // One millisecond past the end time is enough to remove it.
    node_->update(1121);
    EXPECT_TRUE(node_->particles().empty());
}

TEST_F(WakeNodeTest, HoldsAtMostTheCap)
{
    node_->update(1000);
    // Fills the node to five below the cap. The long lifetime keeps particles from expiring, so
    // the counts change by births alone.
    emitter_->line_up(16245, 100000);
    node_->update(1010);
    ASSERT_EQ(node_->particles().size(), 16245u);
    emitter_->line_up(10, 100000);
    node_->update(1020);
    // Of the ten offered only five fit, and the surplus is discarded. The third batch finds the
    // node full and adds nothing.
    EXPECT_EQ(node_->particles().size(), CWakeParticleSystemSceneNode::kMaxParticles);
    emitter_->line_up(10, 100000);
    node_->update(1030);
    EXPECT_EQ(node_->particles().size(), 16250u);
}

TEST_F(WakeNodeTest, WithoutEmitterOrInvisibleNothingIsBorn)
{
    node_->update(1000);
    node_->setVisible(false);
    emitter_->line_up(4, 1000);
    node_->update(1010);
    EXPECT_TRUE(node_->particles().empty());
    node_->setVisible(true);
    // The node held the emitter's remaining reference, so emitter_ must not be used after this.
    node_->setEmitter(nullptr);
    node_->update(1020);
    EXPECT_TRUE(node_->particles().empty());
}

TEST_F(WakeNodeTest, BoxHoldsTheParticlesInTheNodesSpace)
{
    moveTo(core::vector3df(100, 0, 0));
    node_->setParticleSize(2, 4);
    node_->update(1000);
    node_->update(1010);
    emitter_->line_up(1, 1000);
    node_->update(1020);
    // The particle is at 100 in the world but at 0 in the node's space, and the box is given in
    // the latter. The margin is half of the larger size, 4 / 2 = 2, on X as well as on Y.
    const core::aabbox3df& box = node_->getBoundingBox();
    EXPECT_NEAR(box.MinEdge.X, -2.f, 1e-4f);
    EXPECT_NEAR(box.MaxEdge.Y, 2.f, 1e-4f);
}

TEST_F(WakeNodeTest, ParticlesFadedToNothingGetNoQuad)
{
    // Rendering needs an active camera, as the quads are turned to face it.
    smgr_->addCameraSceneNode(nullptr, core::vector3df(0, 0, -50), core::vector3df(0, 0, 0));
    video::IVideoDriver* driver = smgr_->getVideoDriver();
    // The colours probe the edge of the rule: lit has zero alpha but some colour, darkButOpaque
    // has only alpha, and faint has a single step of blue. All three still get a quad, and only
    // clear is skipped.
    const video::SColor lit(0, 30, 30, 30), clear(0, 0, 0, 0), darkButOpaque(255, 0, 0, 0), faint(0, 0, 0, 1);
    const struct {
        const char* name;
        std::vector<video::SColor> colours;
        // Two for each quad drawn, so three visible particles make 6.
        u32 triangles;
    } cases[] = {
        {"none faded", {lit, lit, lit}, 6},
        {"one faded between", {lit, clear, lit}, 4},
        {"all faded", {clear, clear}, 0},
        {"only all four channels at zero count", {darkButOpaque, faint, clear}, 4},
    };
    u32 now = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        node_->update(now);
        node_->update(now += 10);
        emitter_->line_up(static_cast<u32>(c.colours.size()), 1000);
        for (std::size_t i = 0; i < c.colours.size(); ++i) {
            // Changed in the queue, before the next update hands the particles to the node.
            emitter_->next[i].color = emitter_->next[i].startColor = c.colours[i];
            emitter_->next[i].pos.set(static_cast<float>(i), 0, 0);
        }
        node_->update(now += 10);
        ASSERT_EQ(node_->particles().size(), c.colours.size());

        driver->beginScene(true, true, video::SColor(0, 0, 0, 0));
        node_->render();
        // The driver files the frame's primitive count when the scene ends, so the count is read
        // after this call.
        driver->endScene();
        EXPECT_EQ(driver->getPrimitiveCountDrawn(), c.triangles);
        // Particles of the first case are born at 1020 and end at 2020, while the next case begins
        // at 3020.
        now += 2000;  // the next case starts with the old particles gone
    }
}

TEST_F(WakeNodeTest, ThinnedDrawsOneParticleInNStrongerByN)
{
    smgr_->addCameraSceneNode(nullptr, core::vector3df(0, 0, -50), core::vector3df(0, 0, 0));
    video::IVideoDriver* driver = smgr_->getVideoDriver();
    const video::SColor lit(40, 30, 100, 0), clear(0, 0, 0, 0);
    u32 now = 1000;
    node_->update(now);
    node_->update(now += 10);
    // Faded particles count for nothing: five lit ones, two faded between.
    const std::vector<video::SColor> colours = {lit, clear, lit, lit, clear, lit, lit};
    emitter_->line_up(static_cast<u32>(colours.size()), 1000);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        emitter_->next[i].color = emitter_->next[i].startColor = colours[i];
        emitter_->next[i].pos.set(static_cast<float>(i), 0, 0);
    }
    node_->update(now += 10);
    const struct {
        u32 every;
        u32 triangles;
        video::SColor colour;
    } cases[] = {
        {1, 10, lit},
        {2, 6, video::SColor(80, 60, 200, 0)},
        {3, 4, video::SColor(120, 90, 255, 0)},  // each channel stops at full
        {0, 10, lit},                              // taken as 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.every);
        node_->setThinning(c.every);
        driver->beginScene(true, true, video::SColor(0, 0, 0, 0));
        node_->render();
        driver->endScene();
        EXPECT_EQ(driver->getPrimitiveCountDrawn(), c.triangles);
        const auto* v = static_cast<const video::S3DVertex*>(node_->quads().getVertices());
        EXPECT_EQ(v[0].Color, c.colour);
        EXPECT_EQ(v[3].Color, c.colour);
    }
    // The second quad at one in two is the third lit particle (x = 3).
    node_->setThinning(2);
    node_->render();
    const auto* v = static_cast<const video::S3DVertex*>(node_->quads().getVertices());
    EXPECT_NEAR((v[4].Pos.X + v[6].Pos.X) / 2.f, 3.f, 1e-4f);
}

// Gravity, case by case: one particle, the affector run at `now` after a run at 1000.
struct GravityCase {
    const char* name;
    float height;
    float verticalSpeed;  // per ms
    u32 born;
    u32 now;
    float heightAfter;
    float speedAfter;
};

TEST(GravityAffector, PullsDownAndStopsParticlesOnTheWater)
{
    // The pull is 0.25 per second on a speed per ms, so 100 ms change it by -0.025. A particle
    // born at 1060 feels only the last 40 ms, which gives -0.01. Rising from below the water, 0.1
    // drops to 0.075 and the height is left alone, since the affector itself does not move
    // particles.
    const GravityCase cases[] = {
        {"falling for a whole frame", 5, 0, 900, 1100, 5, -0.025f},
        {"born during the frame feels it from birth", 5, 0, 1060, 1100, 5, -0.01f},
        {"below the water and falling comes to rest", -0.5f, -0.01f, 900, 1100, 0, 0},
        {"below the water and rising keeps rising", -0.5f, 0.1f, 900, 1100, -0.5f, 0.075f},
        {"at the water and pulled down stays on it", 0, 0, 900, 1100, 0, 0},
        {"no time passed", 5, 0, 900, 1000, 5, 0},
    };
    for (const GravityCase& c : cases) {
        // A fresh affector for each case, so no earlier run time carries over.
        GravityAffector gravity(core::vector3df(0, -0.25f, 0));
        // An empty run that only sets the affector's clock to 1000, the start of the measured
        // frame.
        gravity.affect(1000, nullptr, 0);
        scene::SParticle p{};
        p.pos.Y = c.height;
        p.vector.Y = c.verticalSpeed;
        p.startTime = c.born;
        gravity.affect(c.now, &p, 1);
        EXPECT_NEAR(p.pos.Y, c.heightAfter, 1e-6f) << c.name;
        EXPECT_NEAR(p.vector.Y, c.speedAfter, 1e-6f) << c.name;
    }
}

TEST(GravityAffector, DisabledLeavesParticlesAlone)
{
    GravityAffector gravity(core::vector3df(0, -0.25f, 0));
    EXPECT_EQ(gravity.typeCode(), 1986097767);
    gravity.setEnabled(false);
    scene::SParticle p{};
    p.pos.Y = 3;
    gravity.affect(2000, &p, 1);
    // Compared exactly, because the speed starts at zero and must not be touched.
    EXPECT_EQ(p.vector.Y, 0.f);
}

class TexScrollTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device_ = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
        ASSERT_NE(device_, nullptr);
        engine_.set(device_);
        scene::ISceneManager* smgr = device_->getSceneManager();
        node_ = smgr->addCubeSceneNode();
    }
    void TearDown() override
    {
        engine_.set(nullptr);
        device_->drop();
    }
    core::vector3df translation(int layer) { return node_->getMaterial(0).getTextureMatrix(layer).getTranslation(); }
    kelvane::EngineContext engine_;
    kelvane::EngineTimer& timer() { return engine_.engineTimer(); }
    IrrlichtDevice* device_ = nullptr;
    scene::ISceneNode* node_ = nullptr;
};

TEST_F(TexScrollTest, ScrollsOnlyTheLayersWithASpeedAndWraps)
{
    kelvane::TexScrollAnimator scroll(timer(), 1000, core::vector2df(0.1f, 0.1f));
    for (u32 t = 1000; t <= 13000; t += 500) scroll.animateNode(node_, t);
    EXPECT_NEAR(scroll.offset(0).X, 0.2f, 1e-4f);
    EXPECT_NEAR(scroll.offset(0).Y, 0.2f, 1e-4f);
    const core::matrix4& m = node_->getMaterial(0).getTextureMatrix(0);
    EXPECT_NEAR(m[8], 0.2f, 1e-4f);
    EXPECT_NEAR(m[9], 0.2f, 1e-4f);
    for (int layer = 1; layer < 4; ++layer) EXPECT_TRUE(node_->getMaterial(0).getTextureMatrix(layer).isIdentity());
}

TEST_F(TexScrollTest, AHeldTimerTakesNoStep)
{
    kelvane::TexScrollAnimator scroll(timer(), 0, core::vector2df(0.5f, 0), {}, {}, core::vector2df(0, 0.25f));
    timer().hold(true);
    scroll.animateNode(node_, 1000);
    timer().hold(false);
    EXPECT_EQ(scroll.offset(0).X, 0.f);
    scroll.animateNode(node_, 2000);  // the held second is not made up
    EXPECT_NEAR(scroll.offset(0).X, 0.5f, 1e-6f);
    EXPECT_NEAR(scroll.offset(3).Y, 0.25f, 1e-6f);
    EXPECT_NEAR(node_->getMaterial(0).getTextureMatrix(3)[9], 0.25f, 1e-6f);
}

} // namespace
