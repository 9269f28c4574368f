#include "game/race/RaceClock.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvane;

TEST(RaceClock, RateAndLeadFollowTheSpeeds)
{
    struct Case {
        float speed;
        float rate;
        int lead;
    };
    const Case cases[] = {
        {-1.f, 0.5f, -600}, {0.f, 0.75f, 0},   {1.f, 1.f, 600},   {0.5f, 0.875f, 300},
        {-0.0009f, 0.74978f, 0}, {2.f, 1.f, 600}, {-3.f, 0.5f, -600},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(rateForSpeed(c.speed), c.rate, 1e-5f) << c.speed;
        EXPECT_EQ(leadForSpeed(c.speed), c.lead) << c.speed;
    }
}

TEST(RaceClock, OneRoundDurationAtRateOneIsOneLap)
{
    struct Case {
        float rate;
        double laps;
    };
    for (const Case& c : {Case{1.f, 1.0}, Case{0.5f, 0.5}, Case{0.75f, 0.75}}) {
        RaceClock clock(5000, 120);
        clock.rate = c.rate;
        for (std::uint32_t t = 5000; t <= 125000; t += 17) clock.advance(t);
        clock.advance(125000);
        EXPECT_NEAR(clock.pathParameter(clock.elapsed()), c.laps, 1e-6) << c.rate;
    }
}

TEST(RaceClock, KeepsItsRateAtAnyFrameRate)
{
    RaceClock clock(0, 60);
    clock.rate = 0.75f;
    for (std::uint32_t t = 1; t <= 4000; ++t) clock.advance(t);
    EXPECT_EQ(clock.elapsed(), 3000) << "1 ms frames at rate 0.75";
}

TEST(RaceClock, OnlyTheFirstCallOfAFrameMovesTheClock)
{
    RaceClock clock(100, 120);
    clock.advance(1100);
    clock.advance(1100);
    clock.advance(1100);
    EXPECT_EQ(clock.elapsed(), 1000);
    EXPECT_EQ(clock.lastTime, 1100u);
}

TEST(RaceClock, ZeroDurationStandsStill)
{
    RaceClock clock(0, 0);
    clock.advance(5000);
    EXPECT_EQ(clock.pathParameter(clock.elapsed()), 0.0);
}

TEST(RaceClock, PathHeadingInDegrees)
{
    EXPECT_FLOAT_EQ(pathHeading(0, 0, 1, 0), 0.f);
    EXPECT_FLOAT_EQ(pathHeading(0, 0, 0, 1), 90.f);
    EXPECT_FLOAT_EQ(pathHeading(0, 0, 0, -1), -90.f);
    EXPECT_FLOAT_EQ(pathHeading(5, 5, 4, 6), 135.f);
    EXPECT_FLOAT_EQ(pathHeading(0, 0, -1, 0), 0.f) << "180 taken modulo 180";
}

// Frames of 25 ms (40 fps): the turn rate is the heading change per second,
// smoothed by 5 % a frame.
TEST(RaceClock, SteeringUnwrapsTheHeadingAndSmoothsTheTurn)
{
    struct Case {
        float heading, turnRate, h;
        float newHeading, newTurnRate;
    };
    const Case cases[] = {
        {0.f, 0.f, 90.f, 90.f, 180.f},
        {10.f, 80.f, 20.f, 20.f, 0.95f * 80.f + 0.05f * 400.f},
        {350.f, 0.f, -170.f, 190.f, -320.f},     // -170 brought near 350 is 190
        {170.f, 0.f, -175.f, 185.f, 30.f},
        {-170.f, 0.f, 175.f, -185.f, -30.f},
        {359.f, 0.f, 179.f, 179.f, -360.f},
        {300.f, 0.f, 100.f, 100.f, 320.f},       // 100 near 300 is 460, brought back below 360
        {-355.f, 0.f, -10.f, -10.f, -30.f},      // -10 near -355 is -370, brought back above -360
        {5000.f, 120.f, 10.f, 5000.f, 120.f},    // too far to bring near: nothing stored
        {-5000.f, 120.f, 10.f, -5000.f, 120.f},
    };
    for (const Case& c : cases) {
        Steering s{c.heading, c.turnRate};
        const float turn = steer(s, c.h, 0.025f);
        EXPECT_FLOAT_EQ(s.heading, c.newHeading) << c.heading << " " << c.h;
        EXPECT_NEAR(s.turnRate, c.newTurnRate, 1e-3f) << c.heading << " " << c.h;
        EXPECT_FLOAT_EQ(turn, s.turnRate);
    }
}

TEST(RaceClock, TheTurnRateIsSmoothedOverTimeNotFrames)
{
    // No time: the heading is taken, the rate kept.
    Steering still{10.f, 40.f};
    EXPECT_FLOAT_EQ(steer(still, 30.f, 0.f), 40.f);
    EXPECT_FLOAT_EQ(still.heading, 30.f);

    // A steady turn of 12 degrees a second reaches the same rate along the
    // same curve in time at any frame length.
    for (float seconds : {0.1f, 0.025f, 0.016f}) {
        Steering s;
        float rateAfterOneSecond = 0.f;
        for (float t = seconds; t <= 5.f + 1e-4f; t += seconds) {
            steer(s, std::fmod(12.f * t + 180.f, 360.f) - 180.f, seconds);  // as the path gives it
            if (std::fabs(t - 0.8f) < seconds / 2) rateAfterOneSecond = s.turnRate;
        }
        EXPECT_NEAR(s.turnRate, 12.f, 0.01f) << seconds;
        EXPECT_NEAR(rateAfterOneSecond, 12.f * (1.f - std::pow(0.95f, 0.8f / 0.025f)), 0.3f) << seconds;
    }
}

TEST(RaceClock, BankRollIsClampedTo20Degrees)
{
    EXPECT_FLOAT_EQ(bankRoll(20.f), -10.f);  // half a degree a frame at 40 fps
    EXPECT_FLOAT_EQ(bankRoll(80.f), -20.f);
    EXPECT_FLOAT_EQ(bankRoll(-200.f), 20.f);
    EXPECT_FLOAT_EQ(bankRoll(0.f), 0.f);
}
