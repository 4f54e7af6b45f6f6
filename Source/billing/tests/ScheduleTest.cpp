/*
 * Checks the date arithmetic and lookup tables behind billing schedules without a database. The
 * manager hands out a calculator for a frequency, and the calculator turns a day, a number of
 * months, a minimum and a base date into the end of the next period. The manager is a process-wide
 * singleton, so the fixture clears it around every test. At() and Text() build the dates and put
 * them in a comparable form.
 */
#include "TestSecurityManager.h"

#include "Common/qmClasses.h"
#include "Common/qmSecurityManager.h"
#include "Source/billing/uScheduleComponentsManager.h"
#include "Source/billing/uScheduleFrequencyIntervalCalculator.h"
#include "Source/billing/uScheduleServiceHelper.h"
#include "vcl/DateTimeFormat.h"

#include <gtest/gtest.h>

namespace {

TDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return EncodeDateTime(y, m, d, h, n, s, 0);
}

QString Text(TDateTime AValue)
{
    // Dates are compared as text to the second, so tiny floating-point differences in TDateTime do
    // not matter. In this format nn is minutes and mm months.
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), AValue);
}

class ScheduleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Singletons left by an earlier test are freed first, so each test starts with a new
        // manager.
        FreeSingletonManager();
        TTestSecurityManager::Install();
    }
    void TearDown() override
    {
        FreeSecurityManager();
        FreeSingletonManager();
    }
};

TEST_F(ScheduleTest, NextDatesOfTheMonthlyAndDailyCalculators)
{
    const struct
    {
        const char* Case;
        TScheduleFrequency Frequency;
        // For sfMonthly, Day is a day of the month with -1 for the last, and a Minimum of -1 sets
        // no limit. For sfDaily, Day is the length in days and the other two are 0.
        int Day, Months, Minimum;
        TDateTime Base;
        // Each period ends at 23:59:59 and must lie later than the base. Minimum 7 from 28 March:
        // 1 April is too close, so one more month gives 1 May. Seven days from 10 March 14:00
        // count that day and end on 16 March; from 16 March 23:59:59 they end on 23 March.
        TDateTime Expected;
    } cases[] = {
        {"day 31 in a 30-day month", sfMonthly, 31, 1, -1, At(2024, 4, 10), At(2024, 4, 30, 23, 59, 59)},
        {"day 15 not later than the base", sfMonthly, 15, 1, -1, At(2024, 1, 15, 23, 59, 59),
         At(2024, 2, 15, 23, 59, 59)},
        {"last day later than the base", sfMonthly, -1, 1, -1, At(2023, 1, 31, 12), At(2023, 1, 31, 23, 59, 59)},
        {"last day from the month end", sfMonthly, -1, 1, -1, At(2023, 1, 31, 23, 59, 59), At(2023, 2, 28, 23, 59, 59)},
        {"last day into a leap February", sfMonthly, -1, 1, -1, At(2024, 1, 31, 23, 59, 59),
         At(2024, 2, 29, 23, 59, 59)},
        {"day 30 into February is clipped", sfMonthly, 30, 1, -1, At(2023, 1, 30, 23, 59, 59),
         At(2023, 2, 28, 23, 59, 59)},
        {"minimum days repeat once", sfMonthly, 1, 1, 7, At(2024, 3, 28), At(2024, 5, 1, 23, 59, 59)},
        {"every three months", sfMonthly, 5, 3, -1, At(2024, 1, 20), At(2024, 4, 5, 23, 59, 59)},
        {"daily 30 days", sfDaily, 30, 0, 0, At(2024, 6, 1, 9), At(2024, 6, 30, 23, 59, 59)},
        {"daily 7 days", sfDaily, 7, 0, 0, At(2024, 3, 10, 14), At(2024, 3, 16, 23, 59, 59)},
        {"daily 7 days from a period end", sfDaily, 7, 0, 0, At(2024, 3, 16, 23, 59, 59), At(2024, 3, 23, 23, 59, 59)},
    };
    TScheduleComponentsManager* manager = ScheduleComponentsManager();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TScheduleFrequencyIntervalCalculator* calc = manager->GetCalculator(c.Frequency);
        ASSERT_NE(calc, nullptr);
        EXPECT_EQ(Text(calc->GetNextDate(c.Day, c.Months, c.Minimum, c.Base)), Text(c.Expected));
    }
    // These two frequencies have no calculator and yield null, so a caller has to test the pointer
    // before using it.
    EXPECT_EQ(manager->GetCalculator(sfWeekly), nullptr);
    EXPECT_EQ(manager->GetCalculator(sfEndOfBooking), nullptr);
}

TEST_F(ScheduleTest, ImpossibleCalculationsEndWithTheCalculatorError)
{
    TScheduleComponentsManager* manager = ScheduleComponentsManager();
    const struct
    {
        const char* Case;
        // With a minimum of 60 the repetition gives up; it does not run on to 1 April, 82 days
        // after the base. The second case would need a month after December 9999.
        int Day, Months, Minimum;
        TDateTime Base;
    } cases[] = {
        {"a minimum no month can give", 1, 1, 60, At(2024, 1, 10)},
        {"a date past the calendar", -1, 1, -1, At(9999, 12, 31, 23, 59, 59)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        try {
            manager->GetCalculator(sfMonthly)->GetNextDate(c.Day, c.Months, c.Minimum, c.Base);
            ADD_FAILURE() << "no exception";
        } catch (const EScheduleFrequencyIntervalCalculator& e) {
            // Both failures surface as the same exception type and text, whatever stopped the
            // calculation.
            EXPECT_EQ(e.Message(), QStringLiteral("Unable to Calculate next  Date"));
        }
    }
    // The calculator is usable again after an aborted repetition.
    EXPECT_EQ(Text(manager->GetCalculator(sfMonthly)->GetNextDate(1, 1, 7, At(2024, 3, 28))),
              Text(At(2024, 5, 1, 23, 59, 59)));
}

TEST_F(ScheduleTest, ABaseOfZeroCountsFromToday)
{
    // The day is read before and after the call, so a run that crosses midnight still matches one
    // of the two.
    const TDateTime before = Date();
    const TDateTime next = ScheduleComponentsManager()->GetCalculator(sfDaily)->GetNextDate(1, 0, 0, 0);
    const TDateTime after = Date();
    const QString got = Text(next);
    EXPECT_TRUE(got == Text(before + EncodeTime(23, 59, 59, 0)) || got == Text(after + EncodeTime(23, 59, 59, 0)))
        << got.toStdString();
}

TEST_F(ScheduleTest, FixedTablesAndTheirLookups)
{
    using M = TScheduleComponentsManager;
    // 0 means not accepted, both for a number outside the offered intervals, such as 45, and for
    // text that is no number.
    EXPECT_EQ(M::ValidateDayInterval(QStringLiteral("45")), 0);
    EXPECT_EQ(M::ValidateDayInterval(QStringLiteral("14")), 14);
    EXPECT_EQ(M::ValidateDayInterval(QStringLiteral("x")), 0);
    EXPECT_EQ(M::ValidateDayOfMonth(QStringLiteral("last")), -1);
    EXPECT_EQ(M::ValidateDayOfMonth(QStringLiteral("32")), 0);
    EXPECT_EQ(M::ValidateDayOfMonth(QStringLiteral("0")), 0);
    EXPECT_EQ(M::ValidateDayOfMonth(QStringLiteral("31")), 31);
    EXPECT_EQ(M::GetDayOfMonthCount(), 32);
    // The list holds days 1 to 31 followed by the last day, so index 31 is the entry with the
    // value -1.
    EXPECT_EQ(M::GetDayOfMonth(31), -1);
    EXPECT_EQ(M::GetDayOfMonthText(-1), QStringLiteral("last"));
    EXPECT_EQ(M::GetDayOfMonthText(0), QString());
    EXPECT_EQ(M::GetDayIntervalCount(), 6);
    EXPECT_EQ(M::GetFrequencyByName(QStringLiteral("WEEKLY")), sfWeekly);
    // FORTNIGHTLY comes back as sfDaily and raises no error.
    EXPECT_EQ(M::GetFrequencyByName(QStringLiteral("FORTNIGHTLY")), sfDaily);
    EXPECT_EQ(M::GetFrequencyName(sfEndOfBooking), QStringLiteral("END_OF_BOOKING"));
    EXPECT_EQ(M::GetScheduleStateNameByCode(5), QStringLiteral("ON HOLD"));
    EXPECT_EQ(M::GetScheduleStateNameByCode(8), QStringLiteral("EVENT ERROR"));
    // A code below the table reads the same as code 8, so the name alone does not tell them apart.
    EXPECT_EQ(M::GetScheduleStateNameByCode(-1), QStringLiteral("EVENT ERROR"));
    EXPECT_EQ(M::GetScheduleStateByCode(2), TSchedule::ssResumed);
}

TEST_F(ScheduleTest, OneManagerPerProcess)
{
    // SetUp() removed the manager, so this call creates the first one; constructing another must
    // then throw.
    ScheduleComponentsManager();
    try {
        TScheduleComponentsManager second;
        ADD_FAILURE() << "no exception";
    } catch (const EScheduleComponentsManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for Schedule Manager"));
    }
}

TEST_F(ScheduleTest, IdListsQuoteEachIdAndDoubleInnerQuotes)
{
    EXPECT_EQ(TScheduleServiceHelper::QuotedIDList({QStringLiteral("a1"), QStringLiteral("b'2")}),
              QStringLiteral("'a1','b''2'"));
    // An empty list gives empty text, not a pair of quotes.
    EXPECT_EQ(TScheduleServiceHelper::QuotedIDList({}), QString());
}

} // namespace
