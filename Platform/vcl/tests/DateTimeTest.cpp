/*
 * Checks TDateTime, a double counting days from 30/12/1899 with the time of day in its fraction.
 * Below zero the whole part counts back while the size of the fraction still counts forward from
 * midnight, so ordinary subtraction of two values does not give the elapsed time across that date.
 * The tests encode a value, run a function on it and take the result apart, often through Decode.
 * Counting, comparing and decoding work to the millisecond, since most times of day have no exact
 * binary fraction.
 */
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <gtest/gtest.h>

#include <QVariant>

namespace {

struct Parts
{
    int year, month, day, hour, min, sec, msec;
};

// Accepts plain doubles as well, through the implicit conversion to TDateTime, and returns all
// parts at once so that tests can compare them field by field.
Parts Decode(TDateTime value)
{
    Parts p{};
    DecodeDateTime(value, p.year, p.month, p.day, p.hour, p.min, p.sec, p.msec);
    return p;
}

} // namespace

TEST(DateTime, DecodesSentinelsAndNegativeValues)
{
    struct Case
    {
        double value;
        Parts expected;
    };
    // -0.5 has a whole part of zero and so stays on 30/12/1899, with 12:00 from its magnitude.
    // 0.99999999999 is less than a thousandth of a millisecond short of 1.0, so rounding carries
    // it over midnight and the date must move along with the time.
    const Case cases[] = {
        {0.0, {1899, 12, 30, 0, 0, 0, 0}},
        {1.0, {1899, 12, 31, 0, 0, 0, 0}},
        {2.0, {1900, 1, 1, 0, 0, 0, 0}},
        {-1.0, {1899, 12, 29, 0, 0, 0, 0}},
        {-1.25, {1899, 12, 29, 6, 0, 0, 0}}, // date toward zero, time from the magnitude
        {-0.5, {1899, 12, 30, 12, 0, 0, 0}},
        {45658.75, {2025, 1, 1, 18, 0, 0, 0}},
        {0.99999999999, {1899, 12, 31, 0, 0, 0, 0}}, // rounds up into the next day
        {60.0, {1900, 2, 28, 0, 0, 0, 0}},           // 1900 is not a leap year
        {61.0, {1900, 3, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Parts p = Decode(c.value);
        // Adds the input value to each failure message until the end of this pass.
        SCOPED_TRACE(c.value);
        EXPECT_EQ(p.year, c.expected.year);
        EXPECT_EQ(p.month, c.expected.month);
        EXPECT_EQ(p.day, c.expected.day);
        EXPECT_EQ(p.hour, c.expected.hour);
        EXPECT_EQ(p.min, c.expected.min);
        EXPECT_EQ(p.sec, c.expected.sec);
        EXPECT_EQ(p.msec, c.expected.msec);
    }
}

TEST(DateTime, DecodeTimeRoundsToTheMillisecond)
{
    // One millisecond as a fraction of a day.
    const double ms = 1.0 / 86400000.0;
    struct Case
    {
        double value;
        int sec, msec;
    };
    // 0.4 ms is dropped and 0.6 ms becomes 1. 59 s and 999.6 ms round to 60000 ms, so the seconds
    // return to 0 instead of showing 60.
    const Case cases[] = {
        {10 * 1000 * ms + 0.4 * ms, 10, 0},
        {10 * 1000 * ms + 0.6 * ms, 10, 1},
        {59 * 1000 * ms + 999.6 * ms, 0, 0}, // carries into the next minute
    };
    for (const Case& c : cases) {
        int h, n, s, z;
        DecodeTime(c.value, h, n, s, z);
        EXPECT_EQ(s, c.sec) << c.value;
        EXPECT_EQ(z, c.msec) << c.value;
    }
}

TEST(DateTime, EncodeRejectsOutOfRangeArguments)
{
    struct DateCase
    {
        int y, m, d;
        bool valid;
    };
    // Years run from 1 to 9999. 1900 is divisible by 100 but not by 400 and so has no 29 February,
    // while 2000 has one.
    const DateCase dates[] = {
        {2024, 2, 29, true}, {2023, 2, 29, false}, {1900, 2, 29, false}, {2000, 2, 29, true},
        {0, 1, 1, false},    {10000, 1, 1, false}, {2024, 13, 1, false}, {2024, 4, 31, false},
        {2024, 1, 0, false}, {1, 1, 1, true},      {9999, 12, 31, true},
    };
    for (const DateCase& c : dates) {
        TDateTime out;
        EXPECT_EQ(TryEncodeDate(c.y, c.m, c.d, out), c.valid) << c.y << "-" << c.m << "-" << c.d;
        if (!c.valid) {
            try {
                EncodeDate(c.y, c.m, c.d);
                ADD_FAILURE() << "no error";
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Invalid argument to date encode"));
            }
        }
    }
    struct TimeCase
    {
        int h, n, s, z;
        bool valid;
    };
    // Each part must stay within its own range: 24:00, 60 seconds or 1000 ms are refused, not
    // carried into the next unit.
    const TimeCase times[] = {
        {23, 59, 59, 999, true}, {24, 0, 0, 0, false},   {0, 60, 0, 0, false},
        {0, 0, 60, 0, false},    {0, 0, 0, 1000, false}, {-1, 0, 0, 0, false},
    };
    for (const TimeCase& c : times) {
        TDateTime out;
        EXPECT_EQ(TryEncodeTime(c.h, c.n, c.s, c.z, out), c.valid) << c.h << ":" << c.n;
        if (!c.valid) {
            try {
                EncodeTime(c.h, c.n, c.s, c.z);
                ADD_FAILURE() << "no error";
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Invalid argument to time encode"));
            }
        }
    }
    EXPECT_EQ(EncodeDate(1899, 12, 30).Value(), 0.0);
    EXPECT_EQ(EncodeDate(1899, 12, 31).Value(), 1.0);
    EXPECT_EQ(EncodeTime(6, 0, 0, 0).Value(), 0.25);
    // Before the epoch the time counts back with the date, so it decodes as written.
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0).Value(), -1.25);
}

TEST(DateTime, DaysOfTheWeekCountFromDifferentDays)
{
    struct Case
    {
        // DayOfWeek runs from Sunday = 1 to Saturday = 7, DayOfTheWeek from Monday = 1 to Sunday =
        // 7.
        int y, m, d, sysUtils, iso;
    };
    const Case cases[] = {
        {1899, 12, 30, 7, 6}, // Saturday
        {2024, 3, 3, 1, 7},   // Sunday
        {2024, 3, 4, 2, 1},   // Monday
        {1899, 12, 24, 1, 7}, // a Sunday before the epoch
    };
    for (const Case& c : cases) {
        const TDateTime d = EncodeDate(c.y, c.m, c.d);
        EXPECT_EQ(DayOfWeek(d), c.sysUtils) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(DayOfTheWeek(d), c.iso) << c.y << "-" << c.m << "-" << c.d;
    }
}

TEST(DateTime, IncMonthClampsToTheMonthEndAndKeepsTheTime)
{
    struct Case
    {
        // The start date, the months to add, and the expected year, month and day.
        int y, m, d, months, ey, em, ed;
    };
    // 31/05/2024 plus 13 months lands in June 2025, which has 30 days, so the day becomes 30.
    // 10/05/2024 minus 25 months crosses two year ends and gives 10/04/2022.
    const Case cases[] = {
        {2024, 1, 31, 1, 2024, 2, 29},   {2023, 1, 31, 1, 2023, 2, 28},   {2024, 3, 31, -1, 2024, 2, 29},
        {2024, 12, 15, 1, 2025, 1, 15},  {2024, 1, 15, -1, 2023, 12, 15}, {2024, 5, 31, 13, 2025, 6, 30},
        {2024, 5, 10, -25, 2022, 4, 10}, {2024, 2, 29, 12, 2025, 2, 28},
    };
    for (const Case& c : cases) {
        const TDateTime start = EncodeDateTime(c.y, c.m, c.d, 9, 30, 0, 0);
        const Parts p = Decode(IncMonth(start, c.months));
        EXPECT_EQ(p.year, c.ey) << c.months;
        EXPECT_EQ(p.month, c.em) << c.months;
        EXPECT_EQ(p.day, c.ed) << c.months;
        EXPECT_EQ(p.hour, 9);
        EXPECT_EQ(p.min, 30);
    }
    // Without a count IncYear adds one year, and 2025 has no 29 February.
    const Parts leap = Decode(IncYear(EncodeDate(2024, 2, 29)));
    EXPECT_EQ(leap.day, 28);
}

TEST(DateTime, IncrementsCrossTheEpochInRealTime)
{
    // 1 hour before 30/12/1899 00:00 is 29/12/1899 23:00, not -0.0417.
    const Parts p = Decode(IncHour(0.0, -1));
    EXPECT_EQ(p.day, 29);
    EXPECT_EQ(p.hour, 23);
    EXPECT_NEAR(IncHour(0.0, -1).Value(), -1.0 - 23.0 / 24.0, 1e-12);
    // -1.25 is 06:00, and 90 minutes later it is 07:30, or 0.3125 of a day. The number falls to
    // -1.3125 although the time moves forward.
    EXPECT_NEAR(IncMinute(-1.25, 90).Value(), -1.3125, 1e-12);
    EXPECT_DOUBLE_EQ(IncSecond(1.0, 86400).Value(), 2.0);
}

TEST(DateTime, BetweenCountsWholePeriods)
{
    const TDateTime a = EncodeDateTime(2024, 3, 1, 10, 0, 0, 0);
    struct Case
    {
        TDateTime b;
        qint64 days, hours, minutes, seconds;
    };
    // The second case is 1 ms short of a day, so it counts 0 days, 23 hours and 86399 seconds. The
    // third lies before a, and the counts are still positive.
    const Case cases[] = {
        {EncodeDateTime(2024, 3, 2, 10, 0, 0, 0), 1, 24, 1440, 86400},
        {EncodeDateTime(2024, 3, 2, 9, 59, 59, 999), 0, 23, 1439, 86399},
        {EncodeDateTime(2024, 2, 29, 10, 0, 0, 0), 1, 24, 1440, 86400},
        // A sum of doubles that misses the whole day by a fraction of a millisecond still counts.
        {a.Value() + 0.1 + 0.2 + 0.7, 1, 24, 1440, 86400},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DaysBetween(a, c.b), c.days);
        EXPECT_EQ(DaysBetween(c.b, a), c.days);
        EXPECT_EQ(HoursBetween(a, c.b), c.hours);
        EXPECT_EQ(MinutesBetween(a, c.b), c.minutes);
        EXPECT_EQ(SecondsBetween(a, c.b), c.seconds);
    }
    // Subtracting the raw values would give 1.25 days, or 30 hours; the real distance is 18 hours.
    EXPECT_EQ(MilliSecondsBetween(-1.25, 0.0), 18LL * 3600 * 1000); // 29/12 06:00 to 30/12 00:00
}

TEST(DateTime, ComparesToTheMillisecond)
{
    const TDateTime a = EncodeDateTime(2024, 3, 1, 10, 0, 0, 5);
    // A fifth of a millisecond, too small to change the value once it is rounded to the
    // millisecond.
    const double tiny = 0.2 / 86400000.0;
    EXPECT_TRUE(SameDateTime(a, a.Value() + tiny));
    EXPECT_FALSE(SameDateTime(a, IncSecond(a, 1)));
    EXPECT_EQ(CompareDateTime(a, a.Value() + tiny), 0);
    EXPECT_EQ(CompareDateTime(a, IncSecond(a, 1)), -1);
    EXPECT_EQ(CompareDateTime(IncSecond(a, 1), a), 1);
    EXPECT_TRUE(SameDate(a, a.DatePart()));
    EXPECT_FALSE(SameDate(a, a.Value() + 1));
}

TEST(DateTime, PartsOfTheDay)
{
    const TDateTime a = EncodeDateTime(2024, 3, 1, 10, 20, 30, 0);
    EXPECT_EQ(StartOfTheDay(a).Value(), EncodeDate(2024, 3, 1).Value());
    // The end of the day is its last millisecond, 23:59:59.999, not the following midnight, so it
    // still decodes to the same day.
    const Parts end = Decode(EndOfTheDay(a));
    EXPECT_EQ(end.day, 1);
    EXPECT_EQ(end.hour, 23);
    EXPECT_EQ(end.msec, 999);
    // Both parts keep the sign of the value, so -1.0 and -0.25 add up to -1.25 again.
    EXPECT_EQ(TDateTime(-1.25).DatePart().Value(), -1.0);
    EXPECT_EQ(TDateTime(-1.25).TimePart().Value(), -0.25);
    EXPECT_EQ(YearOf(a), 2024);
    EXPECT_EQ(MonthOf(a), 3);
    EXPECT_EQ(DayOf(a), 1);
    EXPECT_EQ(HourOf(a), 10);
    EXPECT_EQ(MinuteOf(a), 20);
    EXPECT_EQ(SecondOf(a), 30);
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
    EXPECT_EQ(DaysInAMonth(2100, 2), 28);
}

TEST(DateTime, ConvertsToAndFromQt)
{
    const TDateTime a = EncodeDateTime(2024, 3, 1, 10, 20, 30, 250);
    EXPECT_EQ(a.ToQDate(), QDate(2024, 3, 1));
    EXPECT_EQ(a.ToQTime(), QTime(10, 20, 30, 250));
    // Compared without a tolerance: the trip through QDateTime must rebuild the very same double.
    EXPECT_EQ(TDateTime::FromQDateTime(a.ToQDateTime()).Value(), a.Value());
    EXPECT_EQ(TDateTime::FromQDate(QDate(1899, 12, 31)).Value(), 1.0);
    EXPECT_EQ(TDateTime(-1.25).ToQDate(), QDate(1899, 12, 29));
    EXPECT_EQ(TDateTime(-1.25).ToQTime(), QTime(6, 0));
    // An invalid Qt date becomes 0.0, which is also the value of 30/12/1899, so the two cannot be
    // told apart afterwards.
    EXPECT_EQ(TDateTime::FromQDate(QDate()).Value(), 0.0);
    EXPECT_EQ(TDateTime::FromQDateTime(QDateTime()).Value(), 0.0);
}

TEST(DateTime, StaysADateInsideAVariant)
{
    const QVariant a = QVariant::fromValue(TDateTime(45000.5));
    // The variant must hold TDateTime as its own type and not a bare double, or a date could no
    // longer be told from a number.
    EXPECT_EQ(a.metaType().id(), qMetaTypeId<TDateTime>());
    EXPECT_EQ(a, QVariant::fromValue(TDateTime(45000.5)));
    EXPECT_NE(a, QVariant::fromValue(TDateTime(45000.25)));
    EXPECT_EQ(a.value<TDateTime>().Value(), 45000.5);
}
