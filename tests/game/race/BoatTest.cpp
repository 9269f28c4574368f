#include "game/race/Boat.h"
#include "game/effects/CFogSkyBoxSceneNode.h"
#include "game/core/FourCC.h"
#include "RaceFixture.h"

#include <algorithm>
#include <random>
#include <vector>

using namespace irr;
using kelvane::Boat;

namespace {

class BoatTest : public kelvane::testing::RaceFixture {
protected:
    Boat* addBoat(bool player, int index)
    {
        auto* boat = new Boat(smgr_->getRootSceneNode(), kelvane::fourCC("BOAT"), core::vector3df(0, 0, 0), player,
                              index, smgr_, timerTime());
        boat->drop();
        return boat;
    }

    u32 now() { return device_->getTimer()->getTime(); }

    // The race's per-frame speed step and the engine's frame, at `ms`.
    void raceFrame(u32 ms, const std::vector<Boat*>& boats)
    {
        setTime(ms);
        for (Boat* b : boats) b->stepSpeed(now());
        frame(ms);
    }

    float fogDensity()
    {
        video::SColor colour;
        video::E_FOG_TYPE type;
        f32 start, end, density;
        bool pixel, range;
        device_->getVideoDriver()->getFog(colour, type, start, end, density, pixel, range);
        return density;
    }
};

// Frames of `stepMs` from `fromMs` to `toMs`, each updating the speed once.
struct SpeedCase {
    const char* what;
    float startSpeed;   // reached first by a stalled frame at full input
    float input;
    u32 stepMs;
    u32 durationMs;
    float speed;         // expected at the end
    float acceleration;  // expected at the end (NaN: not checked)
};

TEST_F(BoatTest, SpeedFollowsItsInputAtHalfAUnitPerSecond)
{
    const float unchecked = std::nanf("");
    const SpeedCase cases[] = {
        {"input 1 from rest reaches 1 after 2 s", 0.f, 1.f, 20, 2000, 1.f, unchecked},
        {"half way after 1 s", 0.f, 1.f, 20, 1000, 0.5f, unchecked},
        {"from 1 to -1 is half way after 2 s", 1.f, -1.f, 20, 2000, 0.f, unchecked},
        {"and there after 4 s", 1.f, -1.f, 20, 4000, -1.f, unchecked},
        {"a stalled frame takes the new g at once", 0.f, 1.f, 500, 500, 0.25f, 1.f},
        {"a full-rate slow-down in a stalled frame", 1.f, -1.f, 500, 500, 0.75f, -1.f},
        {"an input within reach is met in one step, g is that step", 0.f, 0.1f, 500, 500, 0.1f, 0.4f},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.what);
        Boat* boat = addBoat(false, 0);
        u32 t = 0;
        setTime(t);
        boat->stepSpeed(now());
        if (c.startSpeed != 0.f) {
            // Bring the boat to its start speed in whole seconds at the full rate.
            boat->setFeedback(c.startSpeed);
            t += static_cast<u32>(2000 * std::fabs(c.startSpeed));
            for (u32 ms = 20; ms <= t; ms += 20) {
                setTime(ms);
                boat->stepSpeed(now());
            }
            ASSERT_NEAR(boat->motion().speed, c.startSpeed, 1e-4f);
            boat->setFeedback(c.startSpeed);
        }
        boat->setFeedback(c.input);
        // Levels the acceleration so the stalled frames measure g alone.
        for (u32 end = t + c.durationMs; t < end;) {
            t += c.stepMs;
            setTime(t);
            boat->stepSpeed(now());
        }
        EXPECT_NEAR(boat->motion().speed, c.speed, 1e-4f);
        if (!std::isnan(c.acceleration)) {
            EXPECT_NEAR(boat->acceleration(), c.acceleration, 1e-4f);
        }
        boat->remove();
    }
}

TEST_F(BoatTest, FrameWithoutTimeChangesNothing)
{
    Boat* boat = addBoat(false, 0);
    boat->setFeedback(1.f);
    setTime(300);
    boat->stepSpeed(now());
    const float speed = boat->motion().speed;
    const float acceleration = boat->acceleration();
    ASSERT_GT(speed, 0.f);
    boat->stepSpeed(now());
    EXPECT_EQ(boat->motion().speed, speed);
    EXPECT_EQ(boat->acceleration(), acceleration);
}

TEST_F(BoatTest, PitchFollowsTheAccelerationWithinItsLimits)
{
    // g is +1 at the full rate; the leader's acceleration adds to it.
    struct Case {
        float leaderAcceleration;
        float input;
        float pitch;
    };
    const Case cases[] = {{1.f, 1.f, 10.f}, {0.f, 1.f, 10.f}, {-0.5f, 1.f, 5.f}, {0.f, -1.f, -5.f}, {-1.f, 0.f, -5.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "leader " << c.leaderAcceleration << " input " << c.input);
        setTime(0);
        Boat* leader = addBoat(true, 1);
        Boat* boat = addBoat(false, 0);
        boat->setLeader(leader);
        // A stalled half second gives the leader the acceleration g of its input.
        leader->setFeedback(c.leaderAcceleration * 0.25f);
        setTime(500);
        leader->stepSpeed(now());
        ASSERT_NEAR(leader->acceleration(), c.leaderAcceleration, 1e-4f);
        boat->setFeedback(c.input);
        boat->stepSpeed(now());
        EXPECT_NEAR(boat->getRotation().X, c.pitch, 1e-4f);
        boat->remove();
        leader->remove();
    }
}

TEST_F(BoatTest, OpponentsDropBackWhileTheLeaderBoostsAndBoostClimbsToOne)
{
    Boat* trainee = addBoat(true, 1);
    Boat* purple = addBoat(false, 0);
    Boat* yellow = addBoat(false, 2);
    purple->setLeader(trainee);
    yellow->setLeader(trainee);
    for (Boat* b : {trainee, purple, yellow}) b->setFeedback(1.f);
    u32 t = 0;
    for (; t < 1000; t += 20) raceFrame(t, {trainee, purple, yellow});
    ASSERT_NEAR(trainee->motion().speed, 0.49f, 1e-4f);

    trainee->beginBoost();
    EXPECT_NEAR(trainee->speedFraction(), 0.745f, 1e-4f) << "the boost starts from the speed";
    const float pitchBefore = trainee->getRotation().X;
    for (const u32 end = t + 1000; t < end; t += 20) raceFrame(t, {trainee, purple, yellow});
    EXPECT_EQ(trainee->getRotation().X, pitchBefore) << "no pitch while boosting";
    EXPECT_LT(purple->motion().speed, 0.1f) << "input 1 ignored: target -1";
    EXPECT_LT(yellow->motion().speed, 0.1f);
    EXPECT_GT(trainee->motion().boostSpeed, 0.9f);

    // A stalled frame makes k = 1: the boost speed is 1 at once.
    t += 600;
    raceFrame(t, {trainee});
    EXPECT_EQ(trainee->motion().boostSpeed, 1.f);
    EXPECT_EQ(trainee->speedFraction(), 1.f);

    trainee->endBoost();
    EXPECT_FALSE(trainee->motion().boosting);
    EXPECT_EQ(trainee->motion().speed, 1.f) << "the speed resumes from the boost";
    EXPECT_EQ(trainee->motion().boostSpeed, -1.f);
    const float purpleSpeed = purple->motion().speed;
    t += 20;
    raceFrame(t, {trainee, purple});
    EXPECT_GT(purple->motion().speed, purpleSpeed) << "back towards its own input";
}

TEST_F(BoatTest, TraineeLiftsTheFogAndBrightensTheSky)
{
    auto* sky = new kelvane::CFogSkyBoxSceneNode(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 smgr_->getRootSceneNode(), smgr_, -1);
    sky->drop();
    sky->getMaterial(0).FogEnable = true;
    Boat* trainee = addBoat(true, 1);
    auto skyGrey = [&] { return sky->faceVertices(0)[0].Color; };

    // At rest (speed 0, fraction 0.5) the fog settles at half density.
    u32 t = 0;
    for (; t <= 1000; t += 20) raceFrame(t, {trainee});
    EXPECT_NEAR(trainee->weather().throttle, 0.5f, 1e-4f);
    EXPECT_NEAR(fogDensity(), 0.00125f, 1e-7f);
    EXPECT_FALSE(sky->getMaterial(0).FogEnable);
    EXPECT_FALSE(sky->getMaterial(0).Lighting);

    // Just above neutral speed counts as full speed: the fog clears in a second.
    trainee->setFeedback(0.01f);
    for (const u32 end = t + 1000; t <= end; t += 20) raceFrame(t, {trainee});
    EXPECT_EQ(trainee->weather().throttle, 1.f);
    EXPECT_EQ(fogDensity(), 0.f);
    EXPECT_EQ(skyGrey(), video::SColor(255, 255, 255, 255));

    // Slowing to -1 brings the fog back at a quarter of that rate.
    trainee->setFeedback(-1.f);
    const u32 slowFrom = t;
    while (trainee->weather().throttle > 0.f && t < slowFrom + 10000) raceFrame(t += 20, {trainee});
    EXPECT_NEAR(static_cast<float>(t - slowFrom), 4000.f, 60.f) << "one unit of throttle in 4 s";
    EXPECT_NEAR(fogDensity(), 0.0025f, 1e-7f);
    EXPECT_EQ(skyGrey(), video::SColor(255, 73, 73, 73));
}

TEST_F(BoatTest, FogStaysWithASlowBoatWhoseSpeedJitters)
{
    Boat* trainee = addBoat(true, 1);
    u32 t = 0;
    trainee->setFeedback(-0.4f);
    for (; t <= 4000; t += 20) raceFrame(t, {trainee});
    // A noisy signal below its threshold: the speed swings by a few hundredths
    // and the acceleration changes sign every fifth of a second.
    bool accelerated = false;
    for (const u32 end = t + 20000; t <= end; t += 20) {
        trainee->setFeedback((t / 200) % 2 ? -0.35f : -0.45f);
        raceFrame(t, {trainee});
        accelerated = accelerated || trainee->acceleration() > 0.f;
    }
    ASSERT_TRUE(accelerated);
    EXPECT_LE(trainee->weather().throttle, trainee->speedFraction() + 0.02f);
    EXPECT_GT(fogDensity(), 0.0016f) << "the fog of a speed near -0.4";
}

TEST_F(BoatTest, OpponentsLeaveTheFogAlone)
{
    device_->getVideoDriver()->setFog(video::SColor(255, 1, 2, 3), video::EFT_FOG_LINEAR, 5.f, 6.f, 0.5f, false,
                                      true);
    Boat* purple = addBoat(false, 0);
    purple->setFeedback(1.f);
    for (u32 t = 0; t <= 2000; t += 20) raceFrame(t, {purple});
    EXPECT_EQ(fogDensity(), 0.5f);
}

TEST_F(BoatTest, WithoutItsMeshTheBoatIsInvisibleButRaces)
{
    Boat* boat = addBoat(true, 1);
    EXPECT_EQ(boat->meshNode(), nullptr);
    EXPECT_TRUE(boat->getChildren().empty());
    boat->setFeedback(1.f);
    boat->startFlames();
    boat->setWakes(true);
    boat->endBoost();
    for (u32 t = 0; t <= 2000; t += 20) raceFrame(t, {boat});
    EXPECT_NEAR(boat->motion().speed, 1.f, 1e-4f);
}

TEST_F(BoatTest, FinishedAnimatorIsTakenOffAndBankFollowsItsTarget)
{
    // An animator that reports itself finished once its time has come.
    class Jump : public scene::ISceneNodeAnimator {
    public:
        explicit Jump(u32 endMs) : end_(endMs) {}
        void animateNode(scene::ISceneNode*, u32 timeMs) override { done_ = timeMs >= end_; }
        bool hasFinished() const override { return done_; }
        scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override
        {
            return nullptr;
        }

    private:
        u32 end_;
        bool done_ = false;
    };
    Boat* boat = addBoat(false, 0);
    auto* jump = new Jump(1000);
    boat->addAnimator(jump);
    jump->drop();
    boat->setBankTarget(-3.f);
    frame(500);
    EXPECT_TRUE(boat->hasAnimator());
    EXPECT_NEAR(boat->bankFactor(), 0.5f, 1e-5f) << "k = dt / 1 s towards the clamped target 0";
    frame(1000);
    EXPECT_TRUE(boat->hasAnimator()) << "finished during this frame";
    frame(1020);
    EXPECT_FALSE(boat->hasAnimator());
    EXPECT_TRUE(boat->getAnimators().empty());
    frame(3000);
    EXPECT_EQ(boat->bankFactor(), 0.f);
}

} // namespace

// The three boats at 40 fps on inputs around 0.2, each with its own noise
// of up to `noise`: what the engine sound is handed frame by frame, mixed
// as the sound mixes it with the boats at fixed distances.
struct EngineSoundRun {
    std::vector<float> pitch[3];
    std::vector<kelvane::BoatSoundMix> mix;
};

TEST_F(BoatTest, EngineSoundChangesSmoothlyWithANoisySignal)
{
    auto run = [this](float noise, float input, u32 ms) {
        setTime(0);
        std::vector<Boat*> boats = {addBoat(false, 0), addBoat(true, 1), addBoat(false, 2)};
        boats[0]->setLeader(boats[1]);
        boats[2]->setLeader(boats[1]);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> jitter(-noise, noise);
        const float distance[3] = {30.f, 15.f, 30.f};
        EngineSoundRun out;
        for (u32 t = 25; t <= ms; t += 25) {
            for (Boat* b : boats) b->setFeedback(input + jitter(random));
            raceFrame(t, {boats[1], boats[0], boats[2]});
            float pitch[3];
            for (int i = 0; i < 3; ++i) out.pitch[i].push_back(pitch[i] = boats[i]->reportedSoundPitch());
            out.mix.push_back(kelvane::mixBoatSound(distance, pitch));
        }
        for (Boat* b : boats) b->remove();
        return out;
    };
    // The most a value changes within any one second (40 frames), after
    // the first two seconds.
    auto worstSecond = [](const std::vector<float>& v) {
        float worst = 0.f;
        for (std::size_t from = 80; from + 40 < v.size(); ++from) {
            float change = 0.f;
            for (std::size_t i = from + 1; i <= from + 40; ++i) change += std::fabs(v[i] - v[i - 1]);
            worst = std::max(worst, change);
        }
        return worst;
    };
    auto side = [](const EngineSoundRun& r, bool left) {
        std::vector<float> v;
        for (const kelvane::BoatSoundMix& m : r.mix) v.push_back(left ? m.left : m.right);
        return v;
    };

    const EngineSoundRun noisy = run(0.1f, 0.2f, 12000);
    // Unsmoothed, the pitch flipped between 0 and 1 several times a second
    // (some 15 a second in all) and the volume swung by some 1500 of 255.
    for (int i = 0; i < 3; ++i) EXPECT_LT(worstSecond(noisy.pitch[i]), 0.6f) << "pitch of boat " << i;
    EXPECT_LT(worstSecond(side(noisy, true)), 64.f) << "left volume";
    EXPECT_LT(worstSecond(side(noisy, false)), 64.f) << "right volume";

    // At a steady speed the sound is the steady pitch, mixed as ever.
    const EngineSoundRun steady = run(0.f, 0.2f, 8000);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(steady.pitch[i].back(), 1.f / 3.f, 0.01f) << "boat " << i;
    const float distance[3] = {30.f, 15.f, 30.f};
    const float steadyPitch[3] = {1.f / 3.f, 1.f / 3.f, 1.f / 3.f};
    const kelvane::BoatSoundMix expected = kelvane::mixBoatSound(distance, steadyPitch);
    EXPECT_NEAR(steady.mix.back().left, expected.left, 1);
    EXPECT_NEAR(steady.mix.back().right, expected.right, 1);

    // Speeding up from rest to full speed is heard on the way.
    const EngineSoundRun faster = run(0.f, 1.f, 1500);
    EXPECT_GT(faster.pitch[1].back(), 0.75f);
}
