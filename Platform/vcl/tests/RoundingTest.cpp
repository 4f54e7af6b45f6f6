/*
 * Sets two rounding rules side by side: Round and RoundTo send a half to the even neighbour, while
 * SimpleRoundTo and MulDiv send it away from zero. The tables sit on and around halves, where the
 * rules part, and on values whose binary form lies just beside a half. The rest covers truncation,
 * tolerant comparison, signs and powers. Results too large for qint64 raise EOverflow in the
 * rounding functions, while MulDiv returns -1.
 */
#include "vcl/Exceptions.h"
#include "vcl/Rounding.h"

#include <gtest/gtest.h>

#include <limits>

TEST(Rounding, RoundIsBankersBesideTheHalfAwayRoutines)
{
    struct Case
    {
        double value;
        qint64 round;
        double simple;
    };
    const Case cases[] = {
        {0.5, 0, 1},    {1.5, 2, 2},       {2.5, 2, 3}, {3.5, 4, 4},    {-0.5, 0, -1},  {-1.5, -2, -2},
        {-2.5, -2, -3}, {2.4999999, 2, 2}, {2.6, 3, 3}, {-2.6, -3, -3}, {-2.4, -2, -2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Round(c.value), c.round) << c.value;
        EXPECT_EQ(SimpleRoundTo(c.value, 0), c.simple) << c.value;
    }
    EXPECT_EQ(Round(Currency(2.5)), 2);
    EXPECT_EQ(Round(Currency(3.5)), 4);
    EXPECT_EQ(Round(Currency(-2.5)), -2);
    // One ten-thousandth above the half, so it is no tie and goes up.
    EXPECT_EQ(Round(Currency(2.5001)), 3);
    EXPECT_THROW(Round(1e300), EOverflow);
}

TEST(Rounding, RoundToAndSimpleRoundToAtPowersOfTen)
{
    // digit is a power of ten: -2 rounds to hundredths, 3 to thousands. 1234500 at 3 is 1234.5
    // thousands, which gives 1234000 to even and 1235000 away from zero.
    struct Case
    {
        double value;
        int digit;
        double roundTo;
        double simple;
    };
    const Case cases[] = {
        {0.125, -2, 0.12, 0.13}, // an exact binary half
        {0.375, -2, 0.38, 0.38},           {-0.125, -2, -0.12, -0.13},
        {1.234, -2, 1.23, 1.23},           {2.345, -2, 2.35, 2.35}, // stored as 2.34500000000000019984
        {1234500, 3, 1234000, 1235000},    {1235500, 3, 1236000, 1236000},
        {-1234500, 3, -1234000, -1235000}, {12.5, 0, 12, 13},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(RoundTo(c.value, c.digit), c.roundTo) << c.value << " @ " << c.digit;
        EXPECT_DOUBLE_EQ(SimpleRoundTo(c.value, c.digit), c.simple) << c.value << " @ " << c.digit;
    }
    EXPECT_DOUBLE_EQ(SimpleRoundTo(1.005), 1.0); // 1.005 is stored just below the half
    EXPECT_THROW(RoundTo(1, 38), EInvalidArgument);
}

TEST(Rounding, TruncFracIntCeilFloor)
{
    // Trunc cuts toward zero and Frac keeps the sign, so the two add up to the value: -2 + -0.75 =
    // -2.75. Floor goes down to -3 there.
    struct Case
    {
        double value;
        qint64 trunc;
        double frac;
        qint64 ceil, floor;
    };
    const Case cases[] = {
        {2.75, 2, 0.75, 3, 2},
        {-2.75, -2, -0.75, -2, -3},
        {-1.25, -1, -0.25, -1, -2},
        {3.0, 3, 0.0, 3, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Trunc(c.value), c.trunc) << c.value;
        EXPECT_DOUBLE_EQ(Frac(c.value), c.frac) << c.value;
        EXPECT_DOUBLE_EQ(Int(c.value), double(c.trunc)) << c.value;
        EXPECT_EQ(Ceil(c.value), c.ceil) << c.value;
        EXPECT_EQ(Floor(c.value), c.floor) << c.value;
    }
    EXPECT_EQ(Trunc(Currency(-2.9999)), -2);
}

TEST(Rounding, MulDivRoundsHalfAwayAndFailsAsWindows)
{
    struct Case
    {
        int a, b, c, result;
    };
    // 100 * 96 / 72 is 133.33 and gives 133. The last two rows fail, one by a zero divisor and one
    // because 4000000000 does not fit an int. Both return -1, which is also a valid result, as for
    // -1 * 1 / 2.
    const Case cases[] = {
        {1, 1, 2, 1},   {-1, 1, 2, -1},         {1, -1, 2, -1},
        {1, 1, -2, -1}, {-1, -1, 2, 1},         {3, 1, 2, 2},
        {5, 1, 4, 1},   {7, 1, 4, 2},           {1, 1, 3, 0},
        {2, 1, 3, 1},   {100, 96, 72, 133},     {2000000000, 2, 2, 2000000000}, // the product needs 64 bits
        {1, 1, 0, -1},  {2000000000, 2, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Rounding, SameValueIsZeroSignPower)
{
    EXPECT_TRUE(SameValue(0.1 + 0.2, 0.3));
    EXPECT_FALSE(SameValue(1.0, 1.0001));
    // The third argument is the tolerance: a difference of 0.05 is within 0.1.
    EXPECT_TRUE(SameValue(1.0, 1.05, 0.1));
    // With the next line, this places the default tolerance between 1e-13 and 1e-11.
    EXPECT_TRUE(IsZero(1e-13));
    EXPECT_FALSE(IsZero(1e-11));
    EXPECT_EQ(Sign(-0.5), -1);
    EXPECT_EQ(Sign(0.0), 0);
    EXPECT_EQ(Sign(7), 1);
    EXPECT_EQ(Sign(qint64(-7)), -1);
    EXPECT_DOUBLE_EQ(IntPower(10, -2), 0.01);
    EXPECT_DOUBLE_EQ(IntPower(2, 10), 1024);
    EXPECT_DOUBLE_EQ(Power(4, 0.5), 2);
    EXPECT_DOUBLE_EQ(Power(0, 3), 0);
    EXPECT_DOUBLE_EQ(Power(5, 0), 1);
}

TEST(Rounding, RoundToOfNaNOrOfAHugeScaledValueRaisesAsRound)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The limit applies to the value after scaling by the digit, not to the input, and NaN and
    // infinity fail at each digit tried.
    struct Case
    {
        double value;
        int digit;
    };
    const Case cases[] = {
        {nan, -2},   {nan, 0},  {nan, 3}, {inf, -2}, {-inf, 2}, {1e300, 0}, {-1e300, 5}, {1e17, -2}, // 1e19 once scaled
        {-1e17, -2}, {1e25, 3},                                                                      // 1e22 once scaled
    };
    for (const Case& c : cases) {
        EXPECT_THROW(RoundTo(c.value, c.digit), EOverflow) << c.value << " @ " << c.digit;
        EXPECT_THROW(SimpleRoundTo(c.value, c.digit), EOverflow) << c.value << " @ " << c.digit;
    }
    // Within the range they round, also where the input is large.
    EXPECT_DOUBLE_EQ(RoundTo(1e16, -2), 1e16);
    // Scaled down by 1000 this is 1e18, below the qint64 limit of about 9.22e18, so it passes
    // although the smaller 1e17 fails at digit -2.
    EXPECT_DOUBLE_EQ(SimpleRoundTo(1e21, 3), 1e21);
}
