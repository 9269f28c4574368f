/*
 * Runs the animator that carries the race groups round the spline path, with scripted boats and a
 * recording ramp site standing in for the race. A test loads a path, adds groups with a boat below
 * them, then calls attachRoundPathAnimator, which finds path and groups in the scene and shares
 * one animator among them. Each frame after that advances the race clock by the trainee's speed,
 * places and turns the groups and rolls the boats. Path and groups must therefore exist before the
 * attach, and a test that runs several cases removes its nodes between them.
 */
#include "game/race/CSplineSceneNode.h"
#include "game/engine/EngineTimer.h"
#include "game/core/FourCC.h"
#include "game/core/Messages.h"
#include "RaceFixture.h"
#include "game/race/SplineAnimator.h"

#include <vector>

using namespace irr;
using kelvane::fourCC;
using kelvane::SplineAnimator;

namespace {

// Groups and boats are created with these node ids, and the tests never hand the nodes themselves
// to the animator.
const s32 kGroup = fourCC("GROU");
const s32 kBoat = fourCC("BOAT");
// Groups ride on the path: the boat model's origin is at its waterline.
const core::vector3df kLift(0, 0, 0);

// A boat that holds a set speed, as the race's boat will through RaceBoat.
class ScriptedBoat : public scene::ISceneNode, public kelvane::RaceBoat {
public:
    ScriptedBoat(scene::ISceneNode* parent, scene::ISceneManager* smgr, bool player, float speed)
        : scene::ISceneNode(parent, smgr, kBoat), player_(player), speed_(speed)
    {
    }
    void render() override {}
    const core::aabbox3d<f32>& getBoundingBox() const override { return box_; }

    bool isPlayer() const override { return player_; }
    // The counter is mutable because this getter is const. It shows how often the animator reads
    // the speed, and so whether a frame was worked through at all.
    float speed() const override
    {
        ++updates;
        return speed_;
    }
    // Stands for a boat in the middle of a jump: while this is true no ramp may be placed for it.
    bool hasAnimator() const override { return jumping; }
    float bankFactor() const override { return bank; }
    float heading() const override { return heading_; }
    void setHeading(float h) override { heading_ = h; }
    float turnRate() const override { return turnRate_; }
    // Heading and turn rate are kept on the boat from one frame to the next, since the one
    // animator serves several boats and each needs its own values.
    void setTurnRate(float r) override { turnRate_ = r; }

    bool player_;
    float speed_;
    mutable int updates = 0;
    bool jumping = false;
    float bank = 1.f;
    float heading_ = 0.f;
    float turnRate_ = 0.f;
    core::aabbox3d<f32> box_{-1, -1, -1, 1, 1, 1};
};

// One placeRamp call as it was received. The boat pointer is borrowed and used only for
// comparison.
struct Ramp {
    scene::ISceneNode* boat;
    std::int32_t raceMs;
    u32 nowMs;  // the timer time its rise counts from
};

// Records the ramps asked for; its tank is as full as the test says.
class RecordingRampSite : public kelvane::RampSite {
public:
    bool nitroFull() const override { return tankFull; }
    bool allRampsActivated() const override { return allRamps; }
    void placeRamp(const SplineAnimator&, scene::ISceneNode* boat, std::int32_t raceMs, u32 nowMs) override
    {
        ramps.push_back({boat, raceMs, nowMs});
    }
    bool tankFull = false;
    bool allRamps = false;
    std::vector<Ramp> ramps;
};

class SplineAnimatorTest : public kelvane::testing::RaceFixture {
protected:
    // Writes a circle of the given radius and loads it into a new spline node below the root. The
    // file name is the same each time, but every call makes a new node, so the file just written
    // is the one read.
    kelvane::CSplineSceneNode* addPath(float radius, int points = 32)
    {
        writeFile("path.ase", circleAse(radius, points));
        auto* spline = new kelvane::CSplineSceneNode(smgr_->getRootSceneNode(), smgr_, -1, device_);
        // The root node holds its own reference, so giving up the one from new leaves the scene as
        // the owner. The returned pointer is good until the node is removed or the scene cleared.
        spline->drop();
        spline->setFileName("path.ase");
        return spline;
    }

    scene::ISceneNode* addGroup()
    {
        scene::ISceneNode* group = smgr_->addEmptySceneNode(nullptr, kGroup);
        // The height of 6 is off the path, which lies at height 0, so a group that still has it
        // was not moved by the animator.
        group->setPosition(core::vector3df(0, 6, 0));
        return group;
    }

    // The race's layout with plain nodes for the boats: purple, yellow,
    // player (whose boat hangs under the target node).
    std::vector<scene::ISceneNode*> addPlainGroups()
    {
        std::vector<scene::ISceneNode*> groups;
        for (int i = 0; i < 3; ++i) groups.push_back(addGroup());
        smgr_->addEmptySceneNode(groups[0], kBoat)->setPosition(core::vector3df(15, 0, 0));
        smgr_->addEmptySceneNode(groups[1], kBoat)->setPosition(core::vector3df(-15, 0, 0));
        // This boat sits two levels below its group, the others one, so the search for a boat has
        // to go deeper than the direct children.
        smgr_->addEmptySceneNode(smgr_->addEmptySceneNode(groups[2], fourCC("TARG")), kBoat);
        return groups;
    }

    ScriptedBoat* addBoat(scene::ISceneNode* group, bool player, float speed)
    {
        auto* boat = new ScriptedBoat(group, smgr_, player, speed);
        boat->drop();
        return boat;
    }

    static SplineAnimator* animatorOf(scene::ISceneNode* group)
    {
        // The group must already have an animator, and its first one must be a SplineAnimator:
        // neither is checked here.
        return static_cast<SplineAnimator*>(*group->getAnimators().begin());
    }

    static void expectNear(const core::vector3df& a, const core::vector3df& b, const char* what)
    {
        // A thousandth of a unit leaves room for float rounding on a circle of radius 500.
        EXPECT_LT(a.getDistanceFrom(b), 1e-3f) << what << ": " << a.X << "," << a.Y << "," << a.Z << " vs " << b.X
                                               << "," << b.Y << "," << b.Z;
    }
};

} // namespace

TEST_F(SplineAnimatorTest, PlainStandInGroupsStartOnThePathAndMoveLevel)
{
    addPath(500);
    std::vector<scene::ISceneNode*> groups = addPlainGroups();
    SplineAnimator* animator = kelvane::attachRoundPathAnimator(smgr_, 0, 120);
    ASSERT_EQ(animator, animatorOf(groups[0]));
    for (scene::ISceneNode* g : groups) {
        ASSERT_EQ(g->getAnimators().size(), 1u);
        EXPECT_EQ(animatorOf(g), animator) << "one animator, one race clock";
        // Race time 0 lies 3000 ms along the path, so this offset appears in every expected
        // position.
        expectNear(g->getPosition(), animator->pathPointAt(3000) + kLift, "start");
    }
    EXPECT_EQ(animator->getReferenceCount(), 3) << "the groups hold it, the loader keeps no reference";

    // A stand-in trainee runs at speed 0: the clock moves at 0.75.
    frame(10000);
    // One single frame of 10000 ms times 0.75 gives 7500, so a long frame counts in full. With the
    // 3000 ms start offset the groups stand at 10500.
    EXPECT_EQ(animator->raceClock().elapsed(), 7500);
    for (scene::ISceneNode* g : groups) expectNear(g->getPosition(), animator->pathPointAt(10500) + kLift, "level");
}

TEST_F(SplineAnimatorTest, RoundDurationIsClampedToItsBounds)
{
    addPath(500);
    struct Case {
        std::uint32_t setting;
        double seconds;
    };
    // A setting of 30 s is raised to 60 and one of 1000 s lowered to 600, while 120 passes
    // unchanged. The path speed is in laps per millisecond, so 60 s gives 1 / 60000.
    for (const Case& c : {Case{30, 60}, Case{120, 120}, Case{1000, 600}}) {
        scene::ISceneNode* group = addGroup();
        addBoat(group, true, 0.f);
        kelvane::attachRoundPathAnimator(smgr_, 0, c.setting);
        EXPECT_DOUBLE_EQ(animatorOf(group)->raceClock().pathSpeed, 1.0 / (c.seconds * 1000)) << c.setting;
        // Takes the boat and the animator along, so the next case attaches to its own group alone.
        group->remove();
    }
}

TEST_F(SplineAnimatorTest, TraineeSpeedSetsTheLapTime)
{
    addPath(500);
    struct Case {
        float speed;
        double laps;  // after one round duration of engine time
    };
    // The clock rate is 1 at speed 1, 0.75 at speed 0 and 0.5 at speed -1. Over 120000 ms of a 120
    // s round that makes 120000, 90000 and 60000 ms of race time, or 1, 0.75 and 0.5 laps.
    for (const Case& c : {Case{1.f, 1.0}, Case{-1.f, 0.5}, Case{0.f, 0.75}}) {
        scene::ISceneNode* group = addGroup();
        ScriptedBoat* boat = addBoat(group, true, c.speed);
        // The case before left the engine time at 120000, so it goes back to 0 before the new
        // animator starts.
        setTime(0);
        kelvane::attachRoundPathAnimator(smgr_, 0, 120);
        SplineAnimator* animator = animatorOf(group);
        for (u32 t = 20; t <= 120000; t += 20) frame(t);
        EXPECT_NEAR(animator->raceClock().pathParameter(animator->raceClock().elapsed()), c.laps, 1e-6) << c.speed;
        // Frames of 20 ms up to 120000 ms are 6000, and the attach itself reads the speed once
        // more to put the group in its place.
        EXPECT_EQ(boat->updates, 1 + 6000) << "once at the start, then once a frame";
        group->remove();
    }
}

TEST_F(SplineAnimatorTest, OpponentsLeadByTheirOwnSpeed)
{
    addPath(500);
    scene::ISceneNode* purple = addGroup();
    scene::ISceneNode* yellow = addGroup();
    scene::ISceneNode* player = addGroup();
    ScriptedBoat* purpleBoat = addBoat(purple, false, 1.f);
    addBoat(yellow, false, -1.f);
    addBoat(player, true, 1.f);
    kelvane::attachRoundPathAnimator(smgr_, 0, 120);
    SplineAnimator* animator = animatorOf(player);
    frame(4000);
    const std::int64_t s = animator->raceClock().elapsed();
    EXPECT_EQ(s, 4000);
    // An opponent at speed 1 is 600 ms of path ahead of the race clock and one at -1 is 600 ms
    // behind. The trainee has no such lead, whatever its speed.
    expectNear(purple->getPosition(), animator->pathPointAt(s + 600 + 3000) + kLift, "ahead");
    expectNear(yellow->getPosition(), animator->pathPointAt(s - 600 + 3000) + kLift, "behind");
    expectNear(player->getPosition(), animator->pathPointAt(s + 3000) + kLift, "trainee");

    purpleBoat->speed_ = 0.f;
    // At speed 0 the lead is 0, though the trainee still runs at 1: it comes from the opponent's
    // own speed, not from the difference between the two.
    frame(5000);
    expectNear(purple->getPosition(), player->getPosition(), "level at speed 0");
}

TEST_F(SplineAnimatorTest, GroupLooksAlongThePathAndTheBoatBanks)
{
    addPath(500);
    scene::ISceneNode* group = addGroup();
    ScriptedBoat* boat = addBoat(group, true, 1.f);
    // A pitch set from outside, which must survive when the animator writes the roll.
    boat->setRotation(core::vector3df(7, 0, 0));
    boat->bank = 0.5f;
    kelvane::attachRoundPathAnimator(smgr_, 0, 60);
    SplineAnimator* animator = animatorOf(group);
    for (u32 t = 100; t <= 3000; t += 100) {
        frame(t);
        const std::int64_t s = animator->raceClock().elapsed();
        // The chord over the last 500 ms gives the direction of travel. At 60 s a lap that is 3
        // degrees of the circle, so the chord is 1.5 degrees off the tangent at its end, with a
        // cosine of about 0.9997, still above the 0.999 asked for below.
        core::vector3df travel = animator->pathPointAt(s + 3000) - animator->pathPointAt(s + 2500);
        travel.normalize();
        // The absolute transformation is a stored matrix, so it is worked out again from the
        // group's current position and rotation before it is read.
        group->updateAbsolutePosition();
        // The model's bow points along negative Z, so this is the vector that has to end up along
        // the path.
        core::vector3df forward(0, 0, -1);
        group->getAbsoluteTransformation().rotateVect(forward);
        EXPECT_GT(forward.dotProduct(travel), 0.999f) << t;
        EXPECT_NEAR(forward.Y, 0.f, 1e-4f);
    }
    // Round a circle the heading keeps changing one way, so the boat banks
    // by half the full roll, keeping its pitch.
    EXPECT_FLOAT_EQ(boat->getRotation().X, 7.f);
    EXPECT_FLOAT_EQ(boat->getRotation().Z, 0.5f * kelvane::bankRoll(boat->turnRate()));
    // Without this check the line above would also pass if both the turn rate and the roll had
    // stayed at 0.
    EXPECT_NE(boat->getRotation().Z, 0.f);
}

TEST_F(SplineAnimatorTest, NothingMovesWhileTheTimerIsHeld)
{
    addPath(500);
    scene::ISceneNode* group = addGroup();
    ScriptedBoat* boat = addBoat(group, true, 1.f);
    // The animator is given the timer here, since it has to ask it whether time is held.
    kelvane::attachRoundPathAnimator(smgr_, 0, 120, nullptr, &timer_);
    frame(1000);
    const core::vector3df before = group->getPosition();
    const int updates = boat->updates;
    timer_.hold(true);
    EXPECT_TRUE(timer_.held());
    // The scene is animated with a later time than the last frame, so only the hold can keep the
    // group in place. The unchanged counter shows that not even the boat's speed is read.
    smgr_->getRootSceneNode()->OnAnimate(2000);
    timer_.hold(false);
    EXPECT_EQ(boat->updates, updates);
    EXPECT_EQ(group->getPosition(), before);
}

TEST_F(SplineAnimatorTest, RampIsPlacedForTheTraineeWhenTheStretchAheadIsLongEnough)
{
    // Declared outside the loop because each animator keeps using its address in later frames, so
    // it must outlive them.
    RecordingRampSite site;
    std::vector<Ramp>& ramps = site.ramps;
    struct Case {
        const char* name;
        float radius;  // 2 s of path at 60 s a lap is a 30th of the circle: radius / 4.8
        bool tank, allRamps, jumping;
        bool placed;
    };
    // A full tank or the all ramps switch allows a ramp, but a short stretch or a jump prevents
    // it. The jumping case has both permissions set, so the jump alone decides. By the formula
    // above, radius 1000 gives about 208 units of path in 2 s and radius 300 about 63.
    const Case cases[] = {
        {"full tank, long stretch", 1000, true, false, false, true},
        {"all ramps switch", 1000, false, true, false, true},
        {"short stretch", 300, true, false, false, false},
        {"neither", 1000, false, false, false, false},
        {"jumping", 1000, true, true, true, false},
    };
    for (const Case& c : cases) {
        kelvane::CSplineSceneNode* spline = addPath(c.radius, 64);
        scene::ISceneNode* opponent = addGroup();
        addBoat(opponent, false, 1.f);
        scene::ISceneNode* player = addGroup();
        ScriptedBoat* boat = addBoat(player, true, 1.f);
        boat->jumping = c.jumping;
        site.tankFull = c.tank;
        site.allRamps = c.allRamps;
        ramps.clear();
        setTime(0);
        kelvane::attachRoundPathAnimator(smgr_, 0, 60, &site);
        frame(1000);
        if (c.placed) {
            // The opponent has a boat at full speed too, yet the count stays at 2: ramps are asked
            // for the trainee only.
            ASSERT_EQ(ramps.size(), 2u) << c.name << ": once at the start, once in the frame";
            EXPECT_EQ(ramps.back().boat, boat) << c.name;
            // At speed 1 the race clock equals the engine time of 1000, and the ramp is set 8000
            // ms beyond it.
            EXPECT_EQ(ramps.back().raceMs, 1000 + 8000) << c.name;
            EXPECT_EQ(ramps.back().nowMs, 1000u) << c.name << ": the ramp rises from the frame's time";
        } else {
            EXPECT_TRUE(ramps.empty()) << c.name;
        }
        opponent->remove();
        player->remove();
        // The animator looks its path up in the scene, so the old circle must be gone before the
        // next case adds one with another radius.
        spline->remove();
    }
}

TEST_F(SplineAnimatorTest, WithoutPathGroupsSitAtTheOriginAndWithoutBoatTheyStay)
{
    scene::ISceneNode* withBoat = addGroup();
    addBoat(withBoat, true, 1.f);
    scene::ISceneNode* empty = addGroup();
    kelvane::attachRoundPathAnimator(smgr_, 0, 120);
    frame(5000);
    // With no spline the path point is the origin, so the group leaves its height of 6. The group
    // without a boat gets no position at all and keeps it.
    EXPECT_EQ(withBoat->getPosition(), kLift);
    EXPECT_EQ(empty->getPosition(), core::vector3df(0, 6, 0));
}

TEST_F(SplineAnimatorTest, LogsTheRampMarkersAndExchangesItsAttributes)
{
    addPath(500);
    smgr_->addEmptySceneNode()->setName("ramp");
    scene::ISceneNode* marker = smgr_->addEmptySceneNode();
    marker->setName("ramp");
    smgr_->addEmptySceneNode(marker)->setName("ramp");  // below a match: not counted
    // Built directly instead of attached, so the test owns the only reference and drops it at the
    // end. The constructor counts the markers and finds the spline, so both must be in the scene
    // first.
    auto* animator = new SplineAnimator(0, 120, core::vector3df(0, -20, 0), smgr_);
    EXPECT_NE(readFile("log.txt").find("Ramps: 2\n"), std::string::npos);
    ASSERT_NE(animator->spline(), nullptr);

    io::IAttributes* attributes = device_->getFileSystem()->createEmptyAttributes();
    animator->serializeAttributes(attributes);
    // The attribute is the path speed in laps per millisecond, not the round's seconds: 120 s
    // becomes 1 / 120000.
    EXPECT_FLOAT_EQ(attributes->getAttributeAsFloat("Speed"), 1.f / 120000);
    EXPECT_EQ(attributes->getAttributeAsVector3d("Offset"), core::vector3df(0, -20, 0));
    attributes->setAttribute("Offset", core::vector3df(1, 2, 3));
    attributes->setAttribute("Speed", 0.5f);
    animator->deserializeAttributes(attributes);
    EXPECT_EQ(animator->offset(), core::vector3df(1, 2, 3));
    EXPECT_FLOAT_EQ(static_cast<float>(animator->raceClock().pathSpeed), 0.5f);
    attributes->drop();

    scene::ISceneNodeAnimator* copy = animator->createClone(nullptr);
    // The clone runs on the same spline node as the animator it was made from.
    EXPECT_EQ(static_cast<SplineAnimator*>(copy)->spline(), animator->spline());
    copy->drop();
    animator->drop();
}

TEST_F(SplineAnimatorTest, TheBankIsTheSameAtEveryFrameRate)
{
    // Round a circle in 60 s at full speed the heading turns 6 degrees a
    // second; at 40 frames a second the boat leans 3 degrees into it.
    const u32 intervals[] = {25, 100, 16};  // 40, 10 and 60 fps
    std::vector<std::vector<float>> banks;
    for (u32 stepMs : intervals) {
        // Removes the last rate's path and group, so each rate begins with a new boat that has no
        // heading or turn rate yet.
        smgr_->clear();
        addPath(500);
        scene::ISceneNode* group = addGroup();
        ScriptedBoat* boat = addBoat(group, true, 1.f);
        kelvane::attachRoundPathAnimator(smgr_, 0, 60);
        // Sampled every 400 ms: a whole number of frames at each rate.
        std::vector<float> samples;
        for (u32 t = stepMs; t <= 8000; t += stepMs) {
            frame(t);
            // 400 ms is 16 frames of 25 ms, 4 of 100 ms and 25 of 16 ms, so each rate has a frame
            // at exactly these times. Up to 8000 ms that gives 20 samples.
            if (t % 400 == 0) samples.push_back(boat->getRotation().Z);
        }
        banks.push_back(samples);
    }
    ASSERT_EQ(banks[0].size(), 20u);
    // The sign of the roll depends on which way round the circle runs, so only its size is
    // compared.
    EXPECT_NEAR(std::fabs(banks[0].back()), 3.f, 0.15f);
    for (std::size_t rate = 1; rate < banks.size(); ++rate) {
        ASSERT_EQ(banks[rate].size(), banks[0].size());
        // Each sample is held against the 25 ms run at the same moment, so the build-up of the
        // lean has to agree as well as its final value.
        for (std::size_t i = 0; i < banks[0].size(); ++i)
            EXPECT_NEAR(banks[rate][i], banks[0][i], 0.1f)
                << "frames of " << intervals[rate] << " ms, at " << (i + 1) * 400 << " ms";
    }
}

// The bundled course paths, both ways round, for fifteen laps: the boat
// leans in every lap as it did in the first at the same place.
TEST_F(SplineAnimatorTest, TheLeanFollowsEveryBundledPathLapAfterLapBothWays)
{
    const std::string game = KELVANE_GAME_DIR;
    // Paths inside the archive are kept, so the third course below is opened by its name in the
    // archive, while the other two are files on disk.
    ASSERT_TRUE(device_->getFileSystem()->addFileArchive((game + "/resources/island_loop.kva").c_str(), true, false,
                                                         io::EFAT_ZIP));
    const std::string paths[] = {game + "/terrain/alpine_narrows.ase", game + "/terrain/meadow_lake.ase",
                                 "terrain/island_loop.ase"};
    constexpr u32 kLapMs = 60000;  // one lap at full speed
    constexpr u32 kStepMs = 25;
    constexpr int kLaps = 15;
    for (const std::string& path : paths) {
        for (bool reverse : {false, true}) {
            SCOPED_TRACE(path + (reverse ? " reversed" : ""));
            smgr_->clear();
            auto* spline = new kelvane::CSplineSceneNode(smgr_->getRootSceneNode(), smgr_, -1, device_);
            spline->drop();
            spline->setReverse(reverse);
            spline->setFileName(path.c_str());
            // A path that failed to load would give a lean of 0 in every lap and pass unnoticed.
            ASSERT_GT(spline->pointCount(), 3u);
            scene::ISceneNode* group = addGroup();
            ScriptedBoat* boat = addBoat(group, true, 1.f);
            // 60 s is the shortest round allowed, and at speed 1 the race clock keeps engine time,
            // so one lap takes exactly kLapMs.
            kelvane::attachRoundPathAnimator(smgr_, 0, kLapMs / 1000);
            std::vector<float> firstLap;
            float worst = 0.f;
            for (u32 t = kStepMs; t <= kLaps * kLapMs; t += kStepMs) {
                frame(t);
                const float roll = boat->getRotation().Z;
                // The 1 taken off keeps a lap's last frame in that lap: t = 120000 gives 59999 /
                // 25 = 2399, the last of 2400 entries, and t = 120025 gives 24 / 25 = 0.
                const u32 inLap = (t - 1) % kLapMs;
                // The very first lap is left out as reference because the boat starts it without
                // any lean.
                if (t > kLapMs && t <= 2 * kLapMs) firstLap.push_back(roll);  // the lap after the start
                else if (t > 2 * kLapMs) worst = std::max(worst, std::fabs(roll - firstLap[inLap / kStepMs]));
                // A heading that piled up full turns would pass 360 after a lap or so. Breaking
                // off reports it once instead of for every remaining frame.
                if (std::fabs(boat->heading()) > 360.f) {
                    ADD_FAILURE() << "heading " << boat->heading() << " at " << t << " ms";
                    break;
                }
            }
            EXPECT_LT(worst, 0.05f) << "largest difference to the second lap, degrees";
        }
    }
}
