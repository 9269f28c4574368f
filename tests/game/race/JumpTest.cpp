// The ramp's rise, hold and sink, the jump over it (probes, climb, takeoff
// cap, flight, dive, five damped bounces, the 10 s give-up) and the round
// end's pan, on the null device with the timer the test sets.

#include "game/engine/EngineTimer.h"
#include "game/core/FourCC.h"
#include "game/race/Boat.h"
#include "game/race/JumpAnimator.h"
#include "game/race/RaceRamps.h"
#include "game/core/RaceHud.h"
#include "game/race/RampAnimator.h"
#include "game/race/CSplineSceneNode.h"
#include "game/race/SplineAnimator.h"
#include "game/race/ResultsScreenAnimator.h"
#include "RaceFixture.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include <memory>
#include <string>
#include <vector>

using namespace irr;
using kelvane::Boat;
using kelvane::JumpAnimator;

namespace {

// What the boat's effects were told, in order.
struct EffectLog : kelvane::BoatEffects {
    // Keeps a reference to the fixture's list, so a test can read what was logged without reaching
    // the effects object itself.
    explicit EffectLog(std::vector<std::string>& log) : log(log) {}
    void startFlames() override { log.push_back("flames on"); }
    void stopFlames() override { log.push_back("flames off"); }
    void setWakes(bool on) override { log.push_back(on ? "wakes on" : "wakes off"); }
    // Not logged: the tests compare the whole list exactly, and per-frame entries would bury the
    // switches.
    void update(float) override {}
    std::vector<std::string>& log;
};

// Runs one boat over one ramp. The boat hangs under a group that the test moves, so travel comes
// from the group while the jump lifts and tilts the boat's mesh. Call addRamp before startJump,
// because the jump is handed the selector that addRamp makes, and then race to run the frames.
class JumpTest : public kelvane::testing::RaceFixture {
protected:
    void SetUp() override
    {
        RaceFixture::SetUp();
        mkdir("models", 0755);
        // A box 20 long (z), 6 wide, from 1 below the waterline to 3 above.
        writeFile("models/boat.obj",
                  "v -3 -1 -10\nv 3 -1 -10\nv 3 3 -10\nv -3 3 -10\nv -3 -1 10\nv 3 -1 10\nv 3 3 10\nv -3 3 10\n"
                  "f 1 2 3\nf 1 3 4\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\n");
        group_ = smgr_->addEmptySceneNode(nullptr, kelvane::fourCC("GROU"));
        boat_ = new Boat(group_, kelvane::fourCC("BOAT"), core::vector3df(0, 0, 0), true, 1, smgr_, timerTime());
        // The parent node holds its own reference, so the boat lives as long as it stays in the
        // scene and boat_ is a plain pointer to it.
        boat_->drop();
        boat_->attachEffects([this](scene::IMeshSceneNode*) { return std::make_unique<EffectLog>(effects_); });
        ASSERT_NE(boat_->meshNode(), nullptr);
    }

    void TearDown() override
    {
        // The fixture owns the reference that createTriangleSelector returned. It is null in tests
        // that add no ramp.
        if (selector_) selector_->drop();
        RaceFixture::TearDown();
    }

    // A ramp from the water at z = `startZ` rising `rise` over `length` towards
    // -z (the way the boat travels), 40 wide; beyond its top end nothing.
    void addRamp(float startZ, float length, float rise)
    {
        auto* buffer = new scene::SMeshBuffer;
        const float z0 = startZ, z1 = startZ - length;
        const core::vector3df corners[] = {{-20, -1, z0}, {20, -1, z0}, {20, rise, z1}, {-20, rise, z1}};
        for (const core::vector3df& c : corners)
            buffer->Vertices.push_back(video::S3DVertex(c, {0, 1, 0}, video::SColor(255, 255, 255, 255), {0, 0}));
        // Two triangles sharing the diagonal from corner 0 to corner 2.
        for (u16 i : {0, 2, 1, 0, 3, 2}) buffer->Indices.push_back(i);
        // The vertices were pushed in directly, so the boxes must be worked out by hand, the
        // buffer's first because the mesh's box is built from it.
        buffer->recalculateBoundingBox();
        auto* mesh = new scene::SMesh;
        mesh->addMeshBuffer(buffer);
        buffer->drop();
        mesh->recalculateBoundingBox();
        // Without a node the triangles are taken as world coordinates. The selector keeps its own
        // copy of them, so the mesh can be dropped straight after.
        selector_ = smgr_->createTriangleSelector(mesh, nullptr);
        mesh->drop();
    }

    // The returned pointer is kept alive by the boat alone. It may be read after race stops at
    // Finished, but not after one more frame, in which the boat takes the finished animator off.
    JumpAnimator* startJump()
    {
        auto* jump = new JumpAnimator(boat_, selector_, timerTime(), nullptr, &timer_);
        boat_->beginBoost();
        boat_->addAnimator(jump);
        jump->drop();
        return jump;
    }

    // Frames of 25 ms with the group moving `speed` per second towards -z,
    // until the jump finishes or `maxMs` passes; returns the time reached.
    u32 race(JumpAnimator* jump, float speed, u32 maxMs, const std::function<void(u32)>& each = {})
    {
        // now_ carries on between calls. On a finish it stays at the finishing frame's time; on a
        // timeout it ends at the first step past maxMs.
        for (; now_ <= maxMs; now_ += 25) {
            // The group moves before the frame, so the jump sees this frame's place. At speed 20 a
            // frame covers 0.5.
            group_->setPosition(core::vector3df(0, 0, -speed * now_ / 1000.f));
            frame(now_);
            // Called before the finish check, so the callback also sees the frame in which the
            // state becomes Finished.
            if (each) each(now_);
            if (jump->state == JumpAnimator::Finished) break;
        }
        return now_;
    }

    scene::ISceneNode* group_ = nullptr;
    Boat* boat_ = nullptr;
    // Owned by the fixture, unlike the two nodes above, which belong to the scene.
    scene::ITriangleSelector* selector_ = nullptr;
    std::vector<std::string> effects_;
    u32 now_ = 0;
};

TEST_F(JumpTest, ProbesSitAtBowAndSternHalfTheHullHighAboveTheSurface)
{
    addRamp(-40, 40, 10);
    JumpAnimator* jump = startJump();
    // The box runs from -1 to 3, so half its height of 4 is 2.
    EXPECT_FLOAT_EQ(jump->probeOffset, 2.f);
    EXPECT_EQ(jump->bowPoint, core::vector3df(0, 0, 10));
    EXPECT_EQ(jump->sternPoint, core::vector3df(0, 0, -10));
    EXPECT_FLOAT_EQ(jump->groundHeight(0, -60), 4.5f + 2.f) << "half way up the slope";
    // On open water the height is plain 0, without the probe offset that is added on the ramp.
    EXPECT_FLOAT_EQ(jump->groundHeight(0, 20), 0.f) << "off the ramp: the water";
    EXPECT_FLOAT_EQ(jump->groundHeight(0, -40.5f), -1.f + 11.f * 0.5f / 40.f + 2.f)
        << "the surface below the water plus the offset";
}

TEST_F(JumpTest, AJumpClimbsFliesDivesAndSettlesWithFiveBounces)
{
    addRamp(-40, 40, 10);
    JumpAnimator* jump = startJump();
    std::vector<int> states;
    float highest = 0.f, lowest = 0.f, steepestTilt = 0.f;
    bool tiltedNoseUp = false;
    race(jump, 20.f, 20000, [&](u32) {
        // A state is added when it differs from the last one, so the exact list checked below also
        // proves that none is skipped or entered twice.
        if (states.empty() || states.back() != jump->state) states.push_back(jump->state);
        highest = std::max(highest, jump->height);
        lowest = std::min(lowest, jump->height);
        scene::IMeshSceneNode* mesh = boat_->meshNode();
        // Waits until the boat is well up the slope, since the tilt says little while it is still
        // on the water.
        if (jump->state == JumpAnimator::Approach && jump->height > 1.f) {
            // The bow (towards -z) points up the slope.
            core::vector3df bow(0, 0, -10);
            mesh->getRelativeTransformation().rotateVect(bow);
            // The slope is atan(11 / 40), about 15 degrees, which lifts a bow 10 long by some 2.7;
            // a threshold of 1 leaves room while still rejecting a level or nose-down boat.
            tiltedNoseUp = tiltedNoseUp || bow.Y > 1.f;
            steepestTilt = std::max(steepestTilt, std::fabs(mesh->getRotation().X));
        }
        // The jump's height goes to the mesh node alone, in each frame and each state.
        EXPECT_FLOAT_EQ(mesh->getPosition().Y, jump->height);
    });
    EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(tiltedNoseUp);
    EXPECT_GT(highest, 9.f) << "flying off the ramp's top";
    EXPECT_LT(lowest, -1.f) << "the splash sinks the boat";
    EXPECT_EQ(jump->bounces, 5u);
    // Compared exactly: the boat must end level on the water, not merely close to it.
    EXPECT_EQ(jump->pitch, 0.f);
    EXPECT_EQ(jump->height, 0.f);
    // Still set after landing, so it records that the ramp was reached, not that the boat is on it
    // now.
    EXPECT_TRUE(jump->onRamp);
    EXPECT_EQ(effects_, (std::vector<std::string>{"flames on", "wakes off", "flames off", "flames off", "wakes on"}))
        << "flames at the start, wakes off on the ramp, flames off at the apex and on landing (the boost ends)";
    EXPECT_FALSE(boat_->motion().boosting);

    // The boat takes the finished jump off in its next frame.
    frame(now_ + 25);
    EXPECT_TRUE(boat_->getAnimators().empty());
    EXPECT_FALSE(boat_->hasAnimator());
}

TEST_F(JumpTest, TakeoffSpeedIsCappedAtTwenty)
{
    // The wall climbs 31 over a length of 4. At speed 40 a frame covers 1, so the ground rises
    // 7.75 in 25 ms, or 310 per second.
    addRamp(-40, 4, 30);  // a wall: one frame's climb is far more than 20 per second
    JumpAnimator* jump = startJump();
    float takeoff = -1.f;
    race(jump, 40.f, 20000, [&](u32) {
        // Takes the speed from the first Rising frame; the starting -1 marks that none has been
        // seen yet.
        if (jump->state == JumpAnimator::Rising && takeoff < 0.f) takeoff = jump->verticalSpeed;
    });
    EXPECT_FLOAT_EQ(takeoff, 20.f);
    EXPECT_EQ(jump->state, JumpAnimator::Finished);
}

TEST_F(JumpTest, ABoatThatNeverReachesTheRampGivesUpQuietlyAfterTenSeconds)
{
    // Out of reach: at speed 20 the boat covers 200 in ten seconds, and the ramp begins at 4000.
    addRamp(-4000, 40, 10);
    JumpAnimator* jump = startJump();
    const u32 end = race(jump, 20.f, 20000);
    EXPECT_EQ(jump->state, JumpAnimator::Finished);
    EXPECT_GE(end, 10000u);
    // Allows two frames of 25 ms past the limit.
    EXPECT_LE(end, 10050u);
    EXPECT_EQ(boat_->meshNode()->getPosition(), core::vector3df(0, 0, 0));
    EXPECT_FALSE(boat_->motion().boosting);
    // No wake entries, because the wakes are switched when the boat gets onto the ramp.
    EXPECT_EQ(effects_, (std::vector<std::string>{"flames on", "flames off"}));
}

TEST_F(JumpTest, NothingMovesWhileTheTimerIsHeld)
{
    addRamp(-40, 40, 10);
    JumpAnimator* jump = startJump();
    frame(25);
    timer_.hold(true);
    // Animates the scene at 5000 while the timer is held. lastTime staying at 25 shows that the
    // jump ignored the call instead of taking it as a frame of 4975 ms.
    smgr_->getRootSceneNode()->OnAnimate(5000);
    timer_.hold(false);
    EXPECT_EQ(jump->lastTime, 25u);
    EXPECT_EQ(jump->state, JumpAnimator::Approach);
}

TEST_F(JumpTest, TheRampRisesHoldsAndSinksThenLeavesTheScene)
{
    scene::ISceneNode* ramp = smgr_->addEmptySceneNode();
    ramp->setPosition(core::vector3df(5, -100, 7));
    // The ramp leaves the scene by itself at the end, so this extra reference keeps it readable
    // for the last checks. The drop at the end of the test balances it.
    ramp->grab();
    // Two seconds up to -15, five seconds held, then two seconds back down, which ends at 9000 ms.
    auto* rise = new kelvane::RampAnimator(2, 5, -15, timerTime());
    ramp->addAnimator(rise);
    rise->drop();
    struct Step {
        u32 ms;
        float y;
        int state;
    };
    // The motion is linear: half way between -100 and -15 is -57.5. At 2000 and 7000 the state has
    // already changed while the height is still -15, so a boundary belongs to the phase that
    // follows.
    const Step steps[] = {
        {0, -100, 1},    {1000, -57.5f, 1}, {2000, -15, 2}, {6999, -15, 2},
        {7000, -15, 3},  {8000, -57.5f, 3}, {9000, -100, 4},
    };
    for (const Step& s : steps) {
        frame(s.ms);
        EXPECT_FLOAT_EQ(ramp->getPosition().Y, s.y) << s.ms;
        EXPECT_EQ(rise->state, s.state) << s.ms;
        EXPECT_FLOAT_EQ(ramp->getPosition().X, 5.f);
    }
    EXPECT_EQ(ramp->getParent(), nullptr) << "deleted after the frame";
    ramp->drop();
}

// A HUD whose tank is full until a ramp empties it.
struct TankHud : kelvane::RaceHud {
    void setBarClients(kelvane::NumberFeederClient*, kelvane::NumberFeederClient*,
                       kelvane::NumberFeederClient*) override
    {
    }
    void forgetBarClient(const kelvane::NumberFeederClient*) override {}
    void setBoatColour(int) override {}
    bool nitroFull() const override { return !emptying; }
    void startNitroBanner() override {}
    // Never reset, so each case below needs a HUD of its own.
    void beginNitroEmptying() override { emptying = true; }
    bool emptying = false;
};

TEST_F(JumpTest, PlacingARampRaisesItOnThePathWithItsLookAndSendsTheBoatOverIt)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        bool mesh, texture;
    };
    const Case cases[] = {{"the generated ramp", true, true},
                          {"no ramp texture", true, false},
                          {"no ramp model", false, true}};
    writeFile("path.ase", circleAse(300, 32));
    auto* spline = new kelvane::CSplineSceneNode(smgr_->getRootSceneNode(), smgr_, -1, device_);
    spline->drop();
    spline->setFileName("path.ase");
    auto* path = new kelvane::SplineAnimator(0, 60, core::vector3df(0, 0, 0), smgr_);
    fs::create_directories("materials");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both caches must be emptied, or a model or texture loaded by an earlier case would still
        // be found after its file is gone.
        smgr_->getMeshCache()->clear();
        smgr_->getVideoDriver()->removeAllTextures();
        // Removing a missing file is no error, but copy_file fails when its target exists, so the
        // old files go first.
        fs::remove("models/ramp.3ds");
        fs::remove("materials/rampflat.png");
        if (c.mesh) fs::copy_file(KELVANE_GAME_DIR "/models/ramp.3ds", "models/ramp.3ds");
        if (c.texture) fs::copy_file(KELVANE_GAME_DIR "/materials/rampflat.png", "materials/rampflat.png");
        TankHud hud;
        std::vector<scene::IMeshSceneNode*> looked;
        kelvane::RaceRamps ramps(&hud, nullptr, [&](scene::IMeshSceneNode* ramp) { looked.push_back(ramp); });
        ASSERT_TRUE(ramps.nitroFull());

        ramps.placeRamp(*path, boat_, 2000, timerTime());
        EXPECT_TRUE(hud.emptying) << "the tank empties whatever becomes of the ramp";
        EXPECT_FALSE(ramps.nitroFull());
        scene::ISceneNode* node = smgr_->getSceneNodeFromId(kelvane::fourCC("RAMP"));
        EXPECT_EQ(!boat_->getAnimators().empty(), c.mesh) << "the jump";
        EXPECT_EQ(boat_->motion().boosting, c.mesh);
        if (!c.mesh) {
            EXPECT_EQ(node, nullptr);
            EXPECT_TRUE(looked.empty());
            // Asked again every frame while the tank is full or every ramp is
            // on: the missing model is looked for once, not once a frame.
            struct MeshLog : IEventReceiver {
                bool OnEvent(const SEvent& e) override
                {
                    // Counts log lines that name the model. The receiver is set after the first
                    // placeRamp, so that call's own failed load is not counted and the later calls
                    // must add none.
                    if (e.EventType == EET_LOG_TEXT_EVENT && std::strstr(e.LogEvent.Text, "ramp.3ds")) ++lines;
                    return true;
                }
                int lines = 0;
            } meshLog;
            device_->setEventReceiver(&meshLog);
            for (int i = 0; i < 5; ++i) ramps.placeRamp(*path, boat_, 2000 + 25 * i, timerTime());
            // meshLog is local to this block, so the device must let go of it before the block
            // ends.
            device_->setEventReceiver(nullptr);
            EXPECT_EQ(meshLog.lines, 0);
            // Without a model there is no ramp, jump or boost to undo, so the clean-up below is
            // skipped.
            continue;
        }
        ASSERT_NE(node, nullptr);
        auto* ramp = static_cast<scene::IMeshSceneNode*>(node);
        EXPECT_EQ(looked, (std::vector<scene::IMeshSceneNode*>{ramp}));
        EXPECT_EQ(ramp->getParent(), smgr_->getRootSceneNode());
        const core::vector3df a = path->pathPointAt(2000);
        // The path's direction is taken from the point 250 ms further on.
        core::vector3df d = path->pathPointAt(2250) - a;
        // Placed on the path in x and z, but at -100, the depth from which it rises.
        EXPECT_EQ(ramp->getPosition(), core::vector3df(a.X, -100, a.Z));
        EXPECT_FLOAT_EQ(ramp->getRotation().Y, kelvane::rampYaw(d.X, d.Z));
        EXPECT_EQ(ramp->getScale(), core::vector3df(1.2f, 0.5f, 0.4f));
        EXPECT_NE(ramp->getTriangleSelector(), nullptr);
        video::ITexture* texture = ramp->getMaterial(0).getTexture(0);
        // A missing texture costs the ramp its look and nothing else: it still rises and the boat
        // still jumps.
        EXPECT_EQ(texture != nullptr, c.texture);
        EXPECT_EQ(ramp->getAnimators().size(), 1u) << "it rises";

        // Undoes the case, so the next one finds no ramp by its id, no jump on the boat and no
        // boost.
        ramp->remove();
        boat_->removeAnimators();
        boat_->endBoost();
    }
    // The path was never added to a node, so this drops the reference held since new.
    path->drop();
}

TEST(ResultsPan, EasesOutAndInHalfWayAtHalfTimeAndHoldsTheEnd)
{
    struct Case {
        u32 e;
        float k;
    };
    // The values fit a cubic ease: a quarter of the way in time gives 4 * 0.25^3 = 0.0625, and
    // three quarters mirrors it as 1 - 0.0625 = 0.9375. Past the end the result stays at 1.
    for (const Case& c : {Case{0, 0.f}, Case{3750, 0.0625f}, Case{7500, 0.5f}, Case{11250, 0.9375f},
                          Case{15000, 1.f}, Case{60000, 1.f}}) {
        EXPECT_FLOAT_EQ(kelvane::ResultsScreenAnimator::ease(c.e, 15000), c.k) << c.e;
    }
}

TEST_F(JumpTest, ThePanMovesTheCamerasTargetToTheLakesCentre)
{
    scene::ICameraSceneNode* camera = smgr_->addCameraSceneNode();
    const core::vector3df start(300, 14, -80), end(0, 14, 0);
    auto* pan = new kelvane::ResultsScreenAnimator(start, end, 15000, 1000);
    EXPECT_FLOAT_EQ(pan->length, start.getDistanceFrom(end));
    EXPECT_FLOAT_EQ(pan->speed, pan->length / 15000.f);
    camera->addAnimator(pan);
    pan->drop();
    frame(1000 + 7500);
    // The pan starts at 1000, so 7500 ms later it is at half time, where the ease gives one half.
    // The midpoint is computed, hence the tolerance; the end must match exactly.
    EXPECT_LT(camera->getTarget().getDistanceFrom((start + end) / 2), 1e-3f);
    frame(1000 + 15000);
    EXPECT_EQ(camera->getTarget(), end);
    frame(1000 + 30000);
    EXPECT_EQ(camera->getTarget(), end);
}

TEST(RampYaw, TheRampsLengthRunsAlongThePath)
{
    // The ramp model rises along its own +x; yaw turns +x onto the path.
    for (const core::vector3df& d : {core::vector3df(1, 0, 0), core::vector3df(0, 0, 1), core::vector3df(-1, 0, 0),
                                    core::vector3df(0.6f, 0, -0.8f)}) {
        core::matrix4 m;
        m.setRotationDegrees(core::vector3df(0, kelvane::rampYaw(d.X, d.Z), 0));
        core::vector3df x(1, 0, 0);
        m.rotateVect(x);
        EXPECT_LT(x.getDistanceFrom(d), 1e-4f) << d.X << "," << d.Z;
    }
}

} // namespace
