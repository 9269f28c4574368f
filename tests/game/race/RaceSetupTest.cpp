/*
 * Sets up a race on a null device and checks its scene graph, camera, colour switches, nitro
 * requests and round end by stepping frames at chosen times. The fixture owns the race scene and
 * the HUD, and a host command travels from the feeder through a listener to the race, where it
 * retextures the trainee's boat. Tests that need motion add a spline path first, then build the
 * race, then call frame() with rising times. Scene manager, race and HUD refer to one another, so
 * building and tearing down follow a fixed order. Boat files are written just where textures
 * matter; the other tests run with boats that have no mesh.
 */
#include "game/race/Boat.h"
#include "game/feedback/FeedbackDisplay.h"
#include "game/core/FourCC.h"
#include "game/hud/HUDOverlay.h"
#include "game/feedback/HovexNumberFeeder.h"
#include "game/hud/Nitro.h"
#include "game/race/CSplineSceneNode.h"
#include "RaceFixture.h"
#include "game/race/RaceModule.h"
#include "game/race/RaceSetup.h"
#include "game/race/ResultsScreenAnimator.h"
#include "game/engine/SceneHelpers.h"
#include "game/race/SceneNodeFollower.h"
#include "game/race/SplineAnimator.h"
#include "settings/SettingsFile.h"

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

using namespace irr;
using kelvane::Boat;
using kelvane::fourCC;

namespace {

// Holds one race and the objects around it. The feeder reports to colourListener_, which passes
// the mode on through a plain pointer to race_, so whoever replaces race_ must also set that
// pointer again.
class RaceSetupTest : public kelvane::testing::RaceFixture {
protected:
    void SetUp() override
    {
        // The base comes first: it makes the device and smgr_, which the race scene is built on,
        // and enters the temporary folder that the relative paths below rely on.
        RaceFixture::SetUp();
        race_ = std::make_unique<kelvane::RaceScene>(smgr_);
        colourListener_.race = race_.get();
        hud_ = std::make_unique<kelvane::HUDOverlay>(kelvane::HUDResources{});
        feeder_.setOutputs({nullptr, nullptr, &colourListener_});
    }

    void TearDown() override
    {
        // The scene is cleared while the race and the HUD still exist, because its boats are known
        // to both. The race then lets go of the HUD before the HUD is destroyed, and the base
        // drops the device last, after the race that was built on its scene manager.
        smgr_->clear();
        race_->forgetHud();
        hud_.reset();
        race_.reset();
        RaceFixture::TearDown();
    }

    // The host's colour switches reach the race as they do in the game.
    struct ColourListener : kelvane::HostEventListener {
        void colourModeChanged(int mode) override { race->showColourMode(mode); }
        // Not owned. It must be set before the feeder reports a mode, since colourModeChanged()
        // uses it without a null check.
        kelvane::RaceScene* race = nullptr;
    };
    std::unique_ptr<kelvane::RaceScene> race_;
    ColourListener colourListener_;
    kelvane::SettingsFile cfg_;
    kelvane::MessageBoard messages_;
    // Constructed from cfg_ and messages_, so it must stay declared after them: members are
    // initialised in the order of their declaration.
    kelvane::HovexNumberFeeder feeder_{cfg_, messages_};
    std::unique_ptr<kelvane::HUDOverlay> hud_;

    // A one-triangle boat and a picture for each boat colour.
    void writeBoatFiles()
    {
        // The paths are relative and land in the test's temporary folder, which the base class
        // made the working directory and removes afterwards.
        mkdir("models", 0755);
        mkdir("materials", 0755);
        writeFile("models/boat.obj", "v 0 0 0\nv 1 0 0\nv 0 0 -1\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n");
        video::IVideoDriver* driver = device_->getVideoDriver();
        // Purple and yellow are the opponents' pictures; green and blue are the trainee's two,
        // chosen by the colour mode.
        for (const char* colour : {"purple", "blue", "green", "yellow"}) {
            video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(2, 2));
            image->fill(video::SColor(255, 10, 20, 30));
            ASSERT_TRUE(driver->writeImageToFile(image, (std::string("materials/") + colour + "boat.png").c_str()));
            image->drop();
        }
    }

    void addCirclePath(float radius)
    {
        writeFile("path.ase", circleAse(radius, 32));
        auto* spline = new kelvane::CSplineSceneNode(smgr_->getRootSceneNode(), smgr_, -1, device_);
        // The parent took its own reference when the node was constructed with it, so dropping the
        // creator's reference leaves the root as the owner.
        spline->drop();
        spline->setFileName("path.ase");
    }

    // A course frame: the scene, then the boats' speeds from their feedback.
    void frame(u32 ms)
    {
        // The scene animates before the speeds are stepped, so a speed worked out here first
        // affects the path in the next frame.
        RaceFixture::frame(ms);
        race_->nodes().stepSpeeds(ms);
    }

    // What the course loader does after the scene file.
    void buildRace(u32 startMs = 0)
    {
        // The order matters: setup() creates the groups, the path animator then moves them, and
        // the followers are placed last, when the nodes they follow are in position.
        race_->setup(timerTime(), hud_.get());
        kelvane::attachRoundPathAnimator(smgr_, startMs, 120);
        race_->placeFollowers();
    }

    // The boat must have a mesh node; a missing texture gives "none", which matches none of the
    // expected file names.
    static std::string textureOf(const Boat* boat)
    {
        video::ITexture* t = boat->meshNode()->getMaterial(0).getTexture(0);
        return t ? std::string(t->getName().getPath().c_str()) : std::string("none");
    }

    // A missing node gives a point far outside the course, so a distance check fails with a
    // readable number instead of crashing.
    core::vector3df world(s32 id) const
    {
        scene::ISceneNode* n = kelvane::findNodeById(id, smgr_->getRootSceneNode());
        return n ? n->getAbsolutePosition() : core::vector3df(-1e9f, -1e9f, -1e9f);
    }

    static bool endsWith(const std::string& s, const std::string& tail)
    {
        // The length check has to come first: with a tail longer than the string the unsigned
        // subtraction would wrap round. Comparing just the end lets a texture's name carry a
        // leading folder path.
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }
};

TEST_F(RaceSetupTest, BuildsTheGroupsBoatsAndCameraRigInOrder)
{
    // The files must exist before setup(), which loads them; without them the boats are left with
    // no mesh node to inspect.
    writeBoatFiles();
    race_->setup(timerTime(), hud_.get());
    const kelvane::RaceNodes& race = race_->nodes();

    // The engine animates children in list order, so the order of this list is also the order of
    // movement within a frame.
    std::vector<s32> ids;
    for (scene::ISceneNode* n : smgr_->getRootSceneNode()->getChildren()) ids.push_back(n->getID());
    EXPECT_EQ(ids, (std::vector<s32>{fourCC("GROU"), fourCC("GROU"), fourCC("GROU"), fourCC("CAMF"), fourCC("LOKF")}))
        << "the opponents animate before the trainee, the followers after all groups";
    // The three groups share one id, so the ids alone can't tell which is which; comparing
    // pointers settles it.
    std::vector<scene::ISceneNode*> sceneOrder;
    for (scene::ISceneNode* n : smgr_->getRootSceneNode()->getChildren()) sceneOrder.push_back(n);
    EXPECT_EQ(sceneOrder[0], race.group(kelvane::kPurpleBoat));
    EXPECT_EQ(sceneOrder[1], race.group(kelvane::kYellowBoat));
    EXPECT_EQ(sceneOrder[2], race.group(kelvane::kTraineeBoat));
    // On the water: the boat model's origin is its waterline.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(race.group(i)->getPosition(), core::vector3df(0, 0, 0));

    // What one boat should look like after setup. The position is relative to the parent, and the
    // index is the boat's own number, not its place in the scene: the trainee has index 1 but its
    // group comes last.
    struct Expected {
        Boat* boat;
        scene::ISceneNode* parent;
        core::vector3df position;
        bool player;
        int index;
        const char* texture;
    };
    // The trainee's boat hangs below this node rather than directly below its group, so its own
    // position is zero while the opponents sit 15 to either side of theirs.
    scene::ISceneNode* target = kelvane::findNodeById(fourCC("TARG"), race.group(kelvane::kTraineeBoat));
    ASSERT_NE(target, nullptr);
    const Expected boats[] = {
        {race.purple, race.group(kelvane::kPurpleBoat), {15, 0, 0}, false, 0, "materials/purpleboat.png"},
        {race.trainee, target, {0, 0, 0}, true, 1, "materials/greenboat.png"},
        {race.yellow, race.group(kelvane::kYellowBoat), {-15, 0, 0}, false, 2, "materials/yellowboat.png"},
    };
    for (const Expected& e : boats) {
        SCOPED_TRACE(e.index);
        ASSERT_NE(e.boat, nullptr);
        EXPECT_EQ(e.boat->getID(), fourCC("BOAT"));
        EXPECT_EQ(e.boat->getParent(), e.parent);
        EXPECT_EQ(e.boat->getPosition(), e.position);
        EXPECT_EQ(e.boat->isPlayer(), e.player);
        EXPECT_EQ(e.boat->index(), e.index);
        ASSERT_NE(e.boat->meshNode(), nullptr);
        EXPECT_TRUE(endsWith(textureOf(e.boat), e.texture)) << textureOf(e.boat);
        const video::SMaterial& m = e.boat->meshNode()->getMaterial(0);
        EXPECT_EQ(m.DiffuseColor, video::SColor(255, 255, 255, 255));
        EXPECT_EQ(m.EmissiveColor, video::SColor(255, 0, 0, 0));
        EXPECT_TRUE(m.Lighting);
        EXPECT_TRUE(m.NormalizeNormals);
        EXPECT_FALSE(m.BackfaceCulling);
        EXPECT_EQ(m.Shininess, 50.f);
    }
    EXPECT_EQ(kelvane::findNodeById(fourCC("CAMP"), smgr_->getRootSceneNode())->getPosition(), core::vector3df(0, 14, 60));
    EXPECT_EQ(kelvane::findNodeById(fourCC("LOKT"), smgr_->getRootSceneNode())->getPosition(), core::vector3df(0, 0, -20));
    ASSERT_NE(race.camera(), nullptr);
    EXPECT_EQ(race.camera()->getID(), fourCC("CAMR"));
    EXPECT_EQ(race.camera()->getParent(), race.cameraFollower);
    EXPECT_EQ(race.camera()->getFarValue(), 2000.f);
    EXPECT_EQ(smgr_->getActiveCamera(), race.camera());

    kelvane::HUDOverlay* hud = hud_.get();
    EXPECT_EQ(hud->leftBar().client(), race.purple);
    EXPECT_EQ(hud->targetBar().client(), race.trainee);
    EXPECT_EQ(hud->rightBar().client(), race.yellow);

    // Clearing the scene leaves no reference to its boats behind.
    smgr_->clear();
    // nodes() must report null here rather than pointers to deleted boats, as the race scene
    // outlives the nodes it points to.
    EXPECT_EQ(race_->nodes().trainee, nullptr);
    EXPECT_EQ(race_->nodes().purple, nullptr);
    EXPECT_EQ(hud->targetBar().client(), nullptr);
    EXPECT_EQ(hud->rightBar().client(), nullptr);
    EXPECT_EQ(race_->nodes().cameraFollower, nullptr);
    EXPECT_EQ(race_->nodes().camera(), nullptr);
    EXPECT_EQ(race_->nodes().group(kelvane::kTraineeBoat), nullptr);
    // A load that never reached the set-up: the round's end finds nothing to move.
    race_->placeFollowers();
    race_->endRace(0);
}

TEST_F(RaceSetupTest, ColourModeRetexturesOnlyOnAChangeAndPicksTheHostChannel)
{
    writeBoatFiles();
    kelvane::HovexNumberFeeder& feeder = feeder_;
    // Set before setup() and handed to it, so the boat must start out blue without a later mode
    // change.
    feeder.setColourMode(1);
    race_->setup(timerTime(), hud_.get(), {}, feeder.colourMode());
    Boat* trainee = race_->nodes().trainee;
    EXPECT_TRUE(endsWith(textureOf(trainee), "materials/blueboat.png")) << "set up in the current mode";

    // One colour command and its effects. The colour also decides which of two value codes feeds
    // the target sample, so the step names the one that counts and the one that must be dropped.
    struct Step {
        std::uint8_t command;   // 130 / this
        const char* texture;    // the trainee's afterwards
        int barColour;
        std::uint8_t drivingCode;  // value code that reaches the target sample
        std::uint8_t ignoredCode;
    };
    // The race starts in blue, so green comes first to make both steps real changes.
    const Step steps[] = {
        {10, "materials/greenboat.png", 0, 162, 161},
        {9, "materials/blueboat.png", 1, 161, 162},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(static_cast<int>(s.command));
        // A command carries its code in the high byte and its value in the low one: 130 with 10 is
        // 130 * 256 + 10 = 33290.
        feeder.handleCommand(static_cast<std::uint16_t>(130 << 8 | s.command));
        EXPECT_TRUE(endsWith(textureOf(trainee), s.texture)) << textureOf(trainee);
        EXPECT_EQ(hud_.get()->targetBar().colour(), s.barColour);
        // Emptied first, so the count must stay 0 after the ignored code and reach exactly 1 after
        // the driving one.
        feeder.targetValue = {};
        feeder.handleCommand(static_cast<std::uint16_t>(s.ignoredCode << 8 | 200));
        EXPECT_EQ(feeder.targetValue.count, 0u);
        feeder.handleCommand(static_cast<std::uint16_t>(s.drivingCode << 8 | 200));
        EXPECT_EQ(feeder.targetValue.count, 1u);

        // The same command again reloads nothing: a texture put there meanwhile stays.
        video::ITexture* marker = device_->getVideoDriver()->getTexture("materials/purpleboat.png");
        // The purple picture belongs to neither trainee colour, so a reload would visibly replace
        // it. The comparison is by pointer.
        trainee->meshNode()->setMaterialTexture(0, marker);
        feeder.handleCommand(static_cast<std::uint16_t>(130 << 8 | s.command));
        EXPECT_EQ(trainee->meshNode()->getMaterial(0).getTexture(0), marker);
        race_->showColourMode(s.barColour);  // the host's own repeat goes the same way
        EXPECT_EQ(trainee->meshNode()->getMaterial(0).getTexture(0), marker);
    }

    // Any mode but 1 is green, for the boat, the bar and the channel alike.
    for (int mode : {2, -1, 255}) {
        SCOPED_TRACE(mode);
        // Going through blue first makes the next call a real change, so the green seen afterwards
        // can't be left over from the previous mode.
        feeder.setColourMode(1);
        feeder.setColourMode(mode);
        EXPECT_EQ(feeder.colourMode(), 0);
        EXPECT_TRUE(endsWith(textureOf(trainee), "materials/greenboat.png")) << textureOf(trainee);
        EXPECT_EQ(hud_->targetBar().colour(), 0);
        feeder.targetValue = {};
        feeder.handleCommand(static_cast<std::uint16_t>(162 << 8 | 200));
        EXPECT_EQ(feeder.targetValue.count, 1u);
        // Told directly, the bar and the boat read the mode the same way.
        race_->showColourMode(1);
        race_->showColourMode(mode);
        EXPECT_TRUE(endsWith(textureOf(trainee), "materials/greenboat.png")) << textureOf(trainee);
        hud_->setBoatColour(1);
        hud_->setBoatColour(mode);
        EXPECT_EQ(hud_->targetBar().colour(), 0);
    }
}

TEST_F(RaceSetupTest, WithoutTheBoatMeshTheRaceStillRuns)
{
    // No boat files are written here, so setup() finds no model. The path is still needed for the
    // groups to move.
    addCirclePath(500);
    buildRace();
    const kelvane::RaceNodes& race = race_->nodes();
    for (Boat* b : {race.purple, race.trainee, race.yellow}) {
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->meshNode(), nullptr);
        EXPECT_TRUE(b->getChildren().empty());
    }
    // The cast is unchecked and relies on the path animator being the first one on the group.
    auto* animator = static_cast<kelvane::SplineAnimator*>(*race.group(kelvane::kTraineeBoat)->getAnimators().begin());
    race.trainee->setFeedback(1.f);
    const core::vector3df start = race.group(kelvane::kTraineeBoat)->getPosition();
    for (u32 t = 20; t <= 10000; t += 20) frame(t);
    EXPECT_NEAR(race.trainee->motion().speed, 1.f, 1e-4f);
    // A clock that stayed at the standstill rate of 0.75 would reach about 7500 ms in these 10 s,
    // so passing 9000 shows that the boat's speed reaches the clock. The bound lies below 10000 to
    // leave room for the speed to build up.
    EXPECT_GT(animator->raceClock().elapsed(), 9000) << "at full speed the race clock runs at about 1";
    EXPECT_GT(race.group(kelvane::kTraineeBoat)->getPosition().getDistanceFrom(start), 100.f);
}

TEST_F(RaceSetupTest, CameraRidesBehindTheTraineeTurnsWithItAndNeverRolls)
{
    addCirclePath(400);
    buildRace();
    const kelvane::RaceNodes& race = race_->nodes();
    scene::ISceneNode* player = race.group(kelvane::kTraineeBoat);
    race.trainee->setFeedback(1.f);
    race.purple->setFeedback(1.f);
    float turned = 0.f;
    // Heading of the group's forward axis (-z), degrees.
    auto yaw = [player] {
        core::vector3df forward(0, 0, -1);
        player->getAbsoluteTransformation().rotateVect(forward);
        return static_cast<float>(std::atan2(forward.X, forward.Z) * 180.0 / M_PI);
    };
    float lastYaw = yaw();
    for (u32 t = 20; t <= 60000; t += 20) {
        frame(t);
        SCOPED_TRACE(t);
        // Recomputes the camera's position from its parent, so the comparison uses where the
        // follower stands now.
        race.camera()->updateAbsolutePosition();
        ASSERT_LT(race.camera()->getAbsolutePosition().getDistanceFrom(world(fourCC("CAMP"))), 1e-3f);
        ASSERT_LT(race.camera()->getTarget().getDistanceFrom(world(fourCC("LOKT"))), 1e-3f);
        // 60 behind and 14 above the group, whichever way the group faces.
        const core::vector3df offset = race.camera()->getAbsolutePosition() - player->getAbsolutePosition();
        // These are the camera mount's own offsets, 14 up and 60 along +z; since the group faces
        // -z, +z is behind it. Measuring the flat distance makes the check independent of the
        // heading.
        ASSERT_NEAR(offset.Y, 14.f, 1e-3f);
        ASSERT_NEAR(core::vector2df(offset.X, offset.Z).getLength(), 60.f, 1e-2f);
        // No roll: the camera's right axis stays level.
        const core::matrix4& view = race.camera()->getViewMatrix();
        // Element 4 of the view matrix is the Y part of the camera's right axis, which is zero
        // when the camera doesn't roll.
        ASSERT_NEAR(view[4], 0.f, 1e-4f);
        ASSERT_EQ(race.camera()->getUpVector(), core::vector3df(0, 1, 0));
        // Takes the short way across the jump at 180 degrees: from 179 to -179 the raw difference
        // is -358, and adding 360 gives the true step of 2.
        float step = yaw() - lastYaw;
        if (step > 180.f) step -= 360.f;
        if (step < -180.f) step += 360.f;
        turned += step;
        lastYaw = yaw();
    }
    EXPECT_GT(std::fabs(turned), 120.f) << "the group went round a good part of the circle";
    EXPECT_NE(race.purple->getRotation().Z, 0.f) << "the boats bank in the curve; the camera does not";
}

// While the water draws the scene again the engine timer is held: the path,
// the camera's followers and the round end's pan must not take a step then.
TEST_F(RaceSetupTest, NothingOfTheRaceMovesWhileItsTimerIsHeld)
{
    addCirclePath(400);
    // Replaces the fixture's race with one that gets the holdable timer. The old race is destroyed
    // by the assignment, so the listener's pointer has to follow. The steps of buildRace() are
    // then written out, because it passes no timer to the path animator.
    race_ = std::make_unique<kelvane::RaceScene>(smgr_, &timer_);
    colourListener_.race = race_.get();
    race_->setup(timerTime(), hud_.get());
    kelvane::attachRoundPathAnimator(smgr_, 0, 120, nullptr, &timer_);
    race_->placeFollowers();
    const kelvane::RaceNodes& race = race_->nodes();
    race.trainee->setFeedback(1.f);
    for (const bool ended : {false, true}) {
        SCOPED_TRACE(ended ? "after the round's end" : "racing");
        const u32 at = ended ? 4000 : 2000;
        // One second of frames brings the race into motion, from 1000 to 2000 ms while racing and
        // from 3000 to 4000 ms before the end.
        for (u32 t = at - 1000; t <= at; t += 20) frame(t);
        if (ended) {
            race_->endRace(at);
            // One frame after the end lets the pan begin, so the check covers a pan under way.
            frame(at + 20);
        }
        race.camera()->updateAbsolutePosition();
        const core::vector3df group = race.group(kelvane::kTraineeBoat)->getPosition();
        const core::vector3df look = race.camera()->getTarget();
        const core::vector3df follower = race.cameraFollower->getPosition();
        timer_.hold(true);
        // The nodes are handed a time 3 s ahead, 5000 ms in the first pass. An animator that went
        // by this argument instead of the held timer would jump, and the exact comparisons below
        // would catch it.
        smgr_->getRootSceneNode()->OnAnimate(at + 3000);
        timer_.hold(false);
        EXPECT_EQ(race.group(kelvane::kTraineeBoat)->getPosition(), group);
        EXPECT_EQ(race.camera()->getTarget(), look);
        EXPECT_EQ(race.cameraFollower->getPosition(), follower);
    }
}

TEST_F(RaceSetupTest, RoundEndLeavesTheCameraWhereItStandsAndPansItsViewToTheLakesCentre)
{
    addCirclePath(400);
    buildRace();
    const kelvane::RaceNodes& race = race_->nodes();
    for (u32 t = 20; t <= 2000; t += 20) frame(t);
    race.camera()->updateAbsolutePosition();
    const core::vector3df position = race.camera()->getAbsolutePosition();
    const core::vector3df followerAt = race.lookFollower->getPosition();
    // The pan keeps the height of the look point, so just X and Z go to zero.
    const core::vector3df centre(0, followerAt.Y, 0);

    race_->endRace(2000);
    // Taken off its follower and hung on the root, the camera no longer rides along with the
    // group.
    EXPECT_EQ(race.camera()->getParent(), smgr_->getRootSceneNode());
    EXPECT_FALSE(race.cameraFollower->active);
    EXPECT_FALSE(race.lookFollower->active);
    const core::vector3df groupBefore = race.group(kelvane::kTraineeBoat)->getPosition();
    // Half way after 7.5 s, at the centre after 15 s and there it stays.
    for (u32 t = 2020; t <= 9500; t += 20) frame(t);
    race.camera()->updateAbsolutePosition();
    EXPECT_LT(race.camera()->getAbsolutePosition().getDistanceFrom(position), 1e-3f);
    // The pan starts at 2000 ms and lasts 15 s, so 9500 ms is 7500 / 15000 = half way, and the
    // target is the midpoint of start and centre.
    EXPECT_LT(race.camera()->getTarget().getDistanceFrom((followerAt + centre) / 2), 1e-2f);
    for (u32 t = 9520; t <= 20000; t += 20) frame(t);
    EXPECT_EQ(race.camera()->getTarget(), centre);
    // The pan moves the camera's target and leaves the stopped follower where it was.
    EXPECT_EQ(race.lookFollower->getPosition(), followerAt);
    EXPECT_GT(race.group(kelvane::kTraineeBoat)->getPosition().getDistanceFrom(groupBefore), 50.f) << "the boats race on";

    EXPECT_TRUE(kelvane::testing::RaceFixture::readFile("log.txt").find("Race: ") != std::string::npos);
}

} // namespace

namespace {

// A tank whose fill state the test sets by hand; the other calls do nothing, so ticks and time
// can't change it.
struct FullTank : kelvane::INitroTank {
    void addTicks(unsigned) override {}
    void setTimeLimit(float) override {}
    bool isFull() const override { return full; }
    void beginEmptying() override {}
    void dropTicks() override {}
    void step(float) override {}
    void draw() override {}
    bool full = false;
};

// Counts requests through a pointer to the test's own variable, so the count stays readable after
// the HUD has taken the banner over. starts must be set before the first start().
struct CountingBanner : kelvane::INitroBanner {
    void start() override { ++*starts; }
    void step(float) override {}
    void draw() const override {}
    int* starts;
};

TEST_F(RaceSetupTest, FollowersAskForTheNitroBannerWhileTheTankIsFull)
{
    addCirclePath(400);
    buildRace();
    auto tank = std::make_unique<FullTank>();
    // Kept because the HUD takes ownership below; it stays usable for as long as the HUD holds
    // this tank.
    FullTank* tankSeen = tank.get();
    int starts = 0;
    auto banner = std::make_unique<CountingBanner>();
    banner->starts = &starts;
    hud_.get()->setNitro(std::move(tank), std::move(banner));

    frame(20);
    EXPECT_EQ(starts, 0);
    tankSeen->full = true;
    // Frames at 40, 60, 80 and 100 ms make four, which is where the lower bound comes from.
    for (u32 t = 40; t <= 100; t += 20) frame(t);
    EXPECT_GE(starts, 4) << "every frame while full; a running banner ignores the repeats";
    race_->stopFollowers();
    const int before = starts;
    frame(120);
    EXPECT_EQ(starts, before) << "not after the round's end";
}

// Each race is its own: two scenes keep their own boats and camera rigs, and
// one scene letting its nodes go leaves the other's alone.
TEST_F(RaceSetupTest, EachRaceKeepsTheNodesOfItsOwnScene)
{
    // Shares the device's driver but starts with an empty scene of its own. The caller owns the
    // reference and gives it back at the end of the test.
    scene::ISceneManager* other = smgr_->createNewSceneManager(false);
    {
        // The inner block ends this race before its scene manager is dropped. It is set up without
        // a HUD, so the fixture's HUD is given to race_ alone.
        kelvane::RaceScene otherRace(other);
        otherRace.setup(timerTime());
        race_->setup(timerTime(), hud_.get());
        ASSERT_NE(otherRace.nodes().trainee, nullptr);
        ASSERT_NE(race_->nodes().trainee, nullptr);
        EXPECT_NE(otherRace.nodes().trainee, race_->nodes().trainee);
        EXPECT_EQ(otherRace.nodes().trainee->getSceneManager(), other);
        EXPECT_EQ(race_->nodes().trainee->getSceneManager(), smgr_);
        EXPECT_EQ(otherRace.nodes().camera()->getSceneManager(), other);

        // Clearing one scene must reset the pointers of its own race and leave the other's
        // untouched.
        other->clear();
        EXPECT_EQ(otherRace.nodes().trainee, nullptr);
        EXPECT_EQ(otherRace.nodes().lookFollower, nullptr);
        EXPECT_NE(race_->nodes().trainee, nullptr) << "the other scene's boats went, not these";
        EXPECT_NE(race_->nodes().lookFollower, nullptr);
    }
    other->drop();
}

// The round's end pans the camera from the frame's time it is handed, not
// from whatever the engine timer reads by then.
TEST_F(RaceSetupTest, TheRaceEndsItsRoundAtTheFramesTime)
{
    addCirclePath(400);
    // This module builds its own race in the fixture's scene; race_ is not set up here. frame()
    // animates the shared scene, but its speed step still goes to race_.
    kelvane::RaceModule race(kelvane::RaceContext{smgr_, nullptr}, hud_.get(), {});
    kelvane::SettingsFile course;
    race.build(kelvane::CourseBuild{course, 0});
    for (u32 t = 20; t <= 1000; t += 20) frame(t);
    // Puts the engine timer far from the frame's time, so a pan started from the timer would show
    // 123456 instead of 1020.
    setTime(123456);
    race.roundEnded({}, kelvane::FrameTime{1020, 0.02f});
    scene::ICameraSceneNode* camera = race.nodes().camera();
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->getAnimators().size(), 1u);
    auto* pan = dynamic_cast<kelvane::ResultsScreenAnimator*>(*camera->getAnimators().begin());
    ASSERT_NE(pan, nullptr);
    EXPECT_EQ(pan->startTime, 1020);
    // Clears the scene while the module still exists, since it is local to the test and is gone
    // before TearDown() would do so.
    smgr_->clear();
}

} // namespace
