#include "race/RaceClock.h"

#include <gtest/gtest.h>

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

TEST(RaceClock, SteeringUnwrapsTheHeadingAndSmoothsTheTurn)
{
    struct Case {
        float heading, turnRate, h;
        float newHeading, newTurnRate;
    };
    const Case cases[] = {
        {0.f, 0.f, 90.f, 90.f, 4.5f},
        {10.f, 2.f, 20.f, 20.f, 0.95f * 2.f + 0.5f},
        {350.f, 0.f, -170.f, 190.f, -8.f},       // -170 brought near 350 is 190
        {170.f, 0.f, -175.f, 185.f, 0.75f},
        {-170.f, 0.f, 175.f, -185.f, -0.75f},
        {359.f, 0.f, 179.f, 179.f, -9.f},
        {5000.f, 3.f, 10.f, 5000.f, 3.f},        // too far to bring near: nothing stored
        {-5000.f, 3.f, 10.f, -5000.f, 3.f},
    };
    for (const Case& c : cases) {
        Steering s{c.heading, c.turnRate};
        const float turn = steer(s, c.h);
        EXPECT_FLOAT_EQ(s.heading, c.newHeading) << c.heading << " " << c.h;
        EXPECT_FLOAT_EQ(s.turnRate, c.newTurnRate) << c.heading << " " << c.h;
        EXPECT_FLOAT_EQ(turn, c.newTurnRate);
    }
}

TEST(RaceClock, HeadingAboveAFullTurnIsBroughtBack)
{
    Steering s{300.f, 0.f};
    steer(s, 100.f);  // 100 near 300 is 460
    EXPECT_FLOAT_EQ(s.heading, 100.f);
    EXPECT_FLOAT_EQ(s.turnRate, 8.f);
}

TEST(RaceClock, BankRollIsClampedTo20Degrees)
{
    EXPECT_FLOAT_EQ(bankRoll(0.5f), -10.f);
    EXPECT_FLOAT_EQ(bankRoll(2.f), -20.f);
    EXPECT_FLOAT_EQ(bankRoll(-5.f), 20.f);
    EXPECT_FLOAT_EQ(bankRoll(0.f), 0.f);
}
