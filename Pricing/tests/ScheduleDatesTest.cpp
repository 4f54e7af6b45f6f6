/*
 * Checks the dates of a repeating schedule: where the next period ends, which settings are
 * refused, and whether an entry still runs before a check-in. Each test walks its own table
 * through one function, and they share only the helpers that build and print dates.
 */
#include "Pricing/uScheduleDates.h"

#include "vcl/DateTimeFormat.h"
#include "vcl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

TDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return EncodeDateTime(y, m, d, h, n, s, 0);
}

// Comparing text instead of doubles limits the check to whole seconds and makes a failure
// readable; nn stands for minutes.
QString Text(TDateTime AValue)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), AValue);
}

// The frequencies only the server's run uses, and the dispatch by configuration; the daily and
// monthly arithmetic is covered through the client's calculators.
TEST(ScheduleDates, NextDateOfEachFrequency)
{
    // A base at 23:59:59 counts as the end of the previous period, so a result can serve as the
    // next base: with -2, 10/03 gives 09/04 and that gives 09/05. DAILY 7 counts the base day
    // itself, so 10/03 leads to 16/03. A weekly base on the wanted day ends that same day, unless
    // its last second is already reached.
    struct Case
    {
        const char* Frequency;
        int Interval, Duration, Minimum;
        TDateTime Base;
        const char* Expected;
    } cases[] = {
        {"DAILY", 7, -1, -1, At(2025, 3, 10, 14), "16/03/2025 23:59:59"},
        {"MONTHLY", 15, 1, -1, At(2025, 1, 15, 23, 59, 59), "15/02/2025 23:59:59"},
        // Calendar months: to the day before the same day of the next month.
        {"MONTHLY", -2, 1, -1, At(2025, 3, 10, 14), "09/04/2025 23:59:59"},
        {"MONTHLY", -2, 1, -1, At(2025, 4, 9, 23, 59, 59), "09/05/2025 23:59:59"},
        {"MONTHLY", -2, 1, -1, At(2025, 1, 31, 9), "28/02/2025 23:59:59"},
        {"MONTHLY", -2, 1, -1, At(2025, 2, 28, 23, 59, 59), "31/03/2025 23:59:59"},
        // Weekly: 1 Sunday ... 7 Saturday; 14/03/2025 is a Friday.
        {"WEEKLY", 6, -1, -1, At(2025, 3, 14, 9), "14/03/2025 23:59:59"},
        {"WEEKLY", 6, -1, -1, At(2025, 3, 14, 23, 59, 59), "21/03/2025 23:59:59"},
        {"WEEKLY", 1, -1, -1, At(2025, 3, 14, 9), "16/03/2025 23:59:59"},
        {"weekly", 7, -1, -1, At(2025, 3, 14, 9), "15/03/2025 23:59:59"},
    };
    for (const Case& c : cases) {
        const std::optional<TDateTime> next =
            ScheduleNextDate(QString::fromLatin1(c.Frequency), c.Interval, c.Duration, c.Minimum, c.Base);
        ASSERT_TRUE(next.has_value()) << c.Frequency << " " << c.Interval;
        EXPECT_EQ(Text(*next), QString::fromLatin1(c.Expected))
            << c.Frequency << " " << c.Interval << " " << qPrintable(Text(c.Base));
    }
    // This frequency answers with an empty optional, not with an exception.
    EXPECT_FALSE(ScheduleNextDate(QStringLiteral("END_OF_BOOKING"), -1, -1, -1, At(2025, 3, 10)).has_value());
}

TEST(ScheduleDates, ValuesARunCannotUseAreRefused)
{
    struct Case
    {
        const char* Frequency;
        int Interval, Duration, Minimum;
    } cases[] = {
        {"YEARLY", 1, 1, -1},
        {"DAILY", 0, -1, -1},
        {"WEEKLY", 8, -1, -1},
        {"MONTHLY", 0, 1, -1},
        {"MONTHLY", 15, 0, -1},
        // A minimum no period can reach stops instead of repeating without end.
        {"MONTHLY", 1, 1, 60},
    };
    for (const Case& c : cases)
        EXPECT_THROW(
            ScheduleNextDate(QString::fromLatin1(c.Frequency), c.Interval, c.Duration, c.Minimum, At(2025, 3, 10)),
            Exception)
            << c.Frequency << " " << c.Interval << " " << c.Duration << " " << c.Minimum;
}

TEST(ScheduleDates, WillRunAsTheDueListShowsIt)
{
    const TDateTime checkIn = At(2025, 4, 30);
    // States 5, 6 and 7 refuse the same dates that state 3 accepts. In the two rows due on 28/04
    // the period ends on 04/05, past the check-in on 30/04, and that counts only while TestNext is
    // set.
    struct Case
    {
        int State;
        TDateTime Due, Next;
        bool TestNext, Expected;
    } cases[] = {
        {3, At(2025, 4, 1), At(2025, 4, 7, 23, 59, 59), true, true},
        {5, At(2025, 4, 1), At(2025, 4, 7, 23, 59, 59), true, false},
        {6, At(2025, 4, 1), At(2025, 4, 7, 23, 59, 59), true, false},
        {7, At(2025, 4, 1), At(2025, 4, 7, 23, 59, 59), true, false},
        {1, At(2025, 5, 1), At(2025, 5, 7, 23, 59, 59), true, false},
        {1, At(2025, 4, 28), At(2025, 5, 4, 23, 59, 59), true, false},
        {1, At(2025, 4, 28), At(2025, 5, 4, 23, 59, 59), false, true},
        {0, TDateTime(0), TDateTime(0), true, true},
    };
    // Three dates stand side by side in this call, so a swap would still compile: due, next, then
    // check-in.
    for (const Case& c : cases)
        EXPECT_EQ(ScheduleWillRun(c.State, c.Due, c.Next, checkIn, c.TestNext), c.Expected)
            << c.State << " " << qPrintable(Text(c.Due)) << " " << qPrintable(Text(c.Next));
}

} // namespace
