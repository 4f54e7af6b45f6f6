/*
 * Checks how a hire is cut into chargeable days, how rules free some of them, and how the day
 * count follows. Calculate builds the list of days, ApplyRule then marks days in it as free, and
 * ChargeableDayCount reports what is left, so the rules have to come after Calculate. The client
 * test goes through a rule source instead and gets its count from one call. The last test sweeps
 * start minutes and graces to show that times held as fractions of a day do not shift the result.
 */
#include "Pricing/uDayCalculator.h"
#include "Pricing/uQuorvelDayCalculator.h"
#include "vcl/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// The day goes straight to the encoder, so callers must stay within June: At(3 + 14, 10) is the
// 17th at 10:00.
TDateTime At(int day, int hour, int minute = 0)
{
    // June 2024: the 3rd is a Monday.
    return EncodeDateTime(2024, 6, day, hour, minute, 0, 0);
}

// An empty Days expects a raise, while a Days of 0 expects a normal return with an empty list.
struct TSpanCase
{
    const char* Name;
    TDateTime Start, End;
    int Grace;
    std::optional<int> Days; // nullopt: raises the time-encoding error
    int FirstDay = 0;        // day of June of the first record, when there is one
};

// Keeps the calculator's order, so expected lists must be ascending. Only the day of the month is
// kept, so a hire has to stay inside one month.
std::vector<int> FreeDays(const TDayCalculator& calculator)
{
    std::vector<int> free;
    for (const TChargeableDay& day : calculator.Days())
        if (!day.Chargeable)
            free.push_back(DayOf(day.Date));
    return free;
}

} // namespace

TEST(DayCalculatorTest, TheSpanIsCutIntoCalendarDaysWithTheGraceOnTheLastPart)
{
    // Grace matters only when a part-day is left over: 1500 raises with one minute over but passes
    // on whole days. The rows from 1440 to 1499 expect the grace less 1440. Reversed moments count
    // whole days only, so 2 days 5 hours gives 2, starting from the earlier date.
    const TSpanCase cases[] = {
        {"whole days, grace never examined", At(1, 10), At(4, 10), 0, 3, 1},
        {"whole days with an impossible grace", At(1, 10), At(4, 10), 1500, 3, 1},
        {"an hour over, grace 59", At(1, 10), At(4, 11), 59, 4, 1},
        {"an hour over, grace 61", At(1, 10), At(4, 11), 61, 3, 1},
        {"an hour over, grace 120", At(1, 10), At(4, 11), 120, 3, 1},
        {"equal moments", At(1, 10), At(1, 10), 0, 0},
        {"two hours, grace 121", At(1, 10), At(1, 12), 121, 0},
        {"two hours, grace 119", At(1, 10), At(1, 12), 119, 1, 1},
        {"reversed by 2 days 5 hours", At(5, 15), At(3, 10), 0, 2, 3},
        {"reversed with an impossible grace", At(5, 15), At(3, 10), 1500, 2, 3},
        {"grace 1440 is grace 0", At(1, 10), At(4, 10, 1), 1440, 4, 1},
        {"grace 1450 is 10 minutes, 11 over", At(1, 10), At(4, 10, 11), 1450, 4, 1},
        {"grace 1450 is 10 minutes, 9 over", At(1, 10), At(4, 10, 9), 1450, 3, 1},
        {"grace 1499 is 59 minutes", At(1, 10), At(4, 10, 58), 1499, 3, 1},
        {"grace 1500 on a part-day", At(1, 10), At(4, 10, 1), 1500, std::nullopt},
        {"no grace given (-1) counts as 0", At(1, 10), At(4, 10, 1), -1, 4, 1},
        {"a negative grace other than -1", At(1, 10), At(4, 10, 1), -2, std::nullopt},
    };
    for (const TSpanCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDayCalculator calculator;
        if (!c.Days) {
            try {
                calculator.Calculate(c.Grace, c.Start, c.End);
                ADD_FAILURE() << "no error";
            } catch (const EConvertError& e) {
                // The text is compared too, since the same exception class can report other
                // conversion failures.
                EXPECT_EQ(e.Message(), QStringLiteral("Invalid argument to time encode"));
            }
            continue;
        }
        calculator.Calculate(c.Grace, c.Start, c.End);
        EXPECT_EQ(calculator.ChargeableDayCount(), *c.Days);
        // A wrong size ends the test here, as the dates below would no longer line up with the
        // expected ones.
        ASSERT_EQ(int(calculator.Days().size()), *c.Days);
        for (size_t i = 0; i < calculator.Days().size(); ++i) {
            // Exact equality of the doubles means a day carries no time of day: a hire from 10:00
            // on the 1st lists the 1st at midnight.
            EXPECT_EQ(double(calculator.Days()[i].Date), double(EncodeDate(2024, 6, c.FirstDay + int(i))));
            EXPECT_TRUE(calculator.Days()[i].Chargeable);
        }
        // Matters for the reversed rows, where the calculator has to report the two dates in
        // ascending order.
        EXPECT_LE(double(calculator.StartDate()), double(calculator.EndDate()));
    }
}

TEST(DayCalculatorTest, RulesFreeDaysAndTogetherFreeTheirUnion)
{
    using TRules = std::vector<std::unique_ptr<TGraceDayRule>>;
    auto dayOfWeek = [](TDaySet days) {
        auto rule = TDayCalculator::CreateRule(TDayCalculator::rkDayOfTheWeek);
        // The cast is valid only because the kind passed to CreateRule matches this class; change
        // both together. Day 0 is Sunday and 6 is Saturday, so {0, 6} frees the 8th and 9th.
        static_cast<TDayOfTheWeekGraceDayRule&>(*rule).Days = days;
        return rule;
    };
    auto periodic = [](int period, int index) {
        auto rule = TDayCalculator::CreateRule(TDayCalculator::rkPeriodic);
        auto& p = static_cast<TPeriodicGraceDayRule&>(*rule);
        // The period is set before the index because an index past the period is held to it: 9 of
        // 7 acts as 7.
        p.PeriodDayCount = period;
        p.SetGraceDayIndex(index);
        return rule;
    };
    auto range = [](int from, int to) {
        auto rule = TDayCalculator::CreateRule(TDayCalculator::rkDateRange);
        auto& r = static_cast<TDateRangeGraceDayRule&>(*rule);
        // The times of 13:00 and 9:00 must not matter: a range from the 4th to the 6th frees both
        // end dates whole.
        r.SetStartDate(At(from, 13));
        r.SetEndDate(At(to, 9));
        return rule;
    };
    struct TCase
    {
        const char* Name;
        int Days; // a hire from 10:00 on Monday 3 June, this many whole days
        // A function, because the rules are owned through unique_ptr: the row makes them when it
        // runs and hands them over.
        std::function<TRules()> Rules;
        std::vector<int> Free;
    };
    const TCase cases[] = {
        {"Saturday and Sunday of a Monday hire",
         10,
         [&] {
             // Filled with push_back because a braced list would have to copy the unique_ptr,
             // which does not compile.
             TRules r;
             r.push_back(dayOfWeek({0, 6}));
             return r;
         },
         {8, 9}},
        {"periodic 1 of 7",
         10,
         [&] {
             TRules r;
             r.push_back(periodic(7, 1));
             return r;
         },
         {3, 10}},
        {"periodic 9 of 7 is stored as 7",
         14,
         [&] {
             TRules r;
             r.push_back(periodic(7, 9));
             return r;
         },
         {9, 16}},
        {"periodic with period 0",
         10,
         [&] {
             // A zero period must leave all ten days chargeable and raise nothing.
             TRules r;
             r.push_back(periodic(0, 1));
             return r;
         },
         {}},
        {"periodic with index 0",
         10,
         [&] {
             TRules r;
             r.push_back(periodic(7, 0));
             return r;
         },
         {}},
        {"a range stored end before start frees the end date",
         10,
         [&] {
             TRules r;
             r.push_back(range(8, 5));
             return r;
         },
         {5}},
        {"a range of three dates",
         10,
         [&] {
             TRules r;
             r.push_back(range(4, 6));
             return r;
         },
         {4, 5, 6}},
        {"two rules freeing one day count it once",
         10,
         [&] {
             // Both rules free the 8th. Counting it twice would leave 7 chargeable days instead of
             // 8.
             TRules r;
             r.push_back(dayOfWeek({6}));
             r.push_back(range(8, 9));
             return r;
         },
         {8, 9}},
        {"the periodic cycle counts days another rule freed",
         10,
         [&] {
             // The third, sixth and ninth days of the hire are the 5th, 8th and 11th. A cycle that
             // skipped the freed 3rd and 4th would give the 7th and 10th.
             TRules r;
             r.push_back(range(3, 4));
             r.push_back(periodic(3, 3));
             return r;
         },
         {3, 4, 5, 8, 11}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDayCalculator calculator;
        calculator.Calculate(0, At(3, 10), At(3 + c.Days, 10));
        // The returned vector lives until the loop ends, so the rules are already destroyed when
        // the results are read below.
        for (const auto& rule : c.Rules())
            calculator.ApplyRule(*rule);
        EXPECT_EQ(FreeDays(calculator), c.Free);
        EXPECT_EQ(calculator.ChargeableDayCount(), c.Days - int(c.Free.size()));
    }
    EXPECT_EQ(TDayCalculator::CreateRule(3), nullptr);
}

namespace {

// Rules of a client as a table would give them.
class TListedRules : public IGraceDayRuleSource
{
public:
    // Must be set before the first request, since calling an empty std::function throws.
    std::function<std::vector<std::unique_ptr<TGraceDayRule>>()> Make;
    QStringList Asked;

    std::vector<std::unique_ptr<TGraceDayRule>> CreateRulesForClient(const QString& AClientID) override
    {
        Asked << AClientID;
        return Make();
    }
};

} // namespace

TEST(DayCalculatorTest, AClientsRulesApplyOnlyWhenAClientIsGiven)
{
    TListedRules source;
    source.Make = [] {
        std::vector<std::unique_ptr<TGraceDayRule>> rules;
        auto rule = TDayCalculator::CreateRule(TDayCalculator::rkDayOfTheWeek);
        static_cast<TDayOfTheWeekGraceDayRule&>(*rule).Days = {0, 6};
        rules.push_back(std::move(rule));
        return rules;
    };
    // The calculator gets the address of a local object, so the source is declared first and
    // outlives it.
    TQuorvelDayCalculator calculator(&source);
    EXPECT_EQ(calculator.CalculateChargeableDays(0, QString(), At(3, 10), At(13, 10)), 10);
    // An empty client ID must not reach the source at all.
    EXPECT_TRUE(source.Asked.isEmpty());
    EXPECT_EQ(calculator.CalculateChargeableDays(0, QStringLiteral("C100"), At(3, 10), At(13, 10)), 8);
    EXPECT_EQ(source.Asked, QStringList{QStringLiteral("C100")});

    TQuorvelDayCalculator withoutSource;
    EXPECT_EQ(withoutSource.CalculateChargeableDays(0, QString(), At(3, 10), At(13, 10)), 10);
    // A client without a source raises, rather than being charged as if the client had no free
    // days.
    EXPECT_THROW(withoutSource.CalculateChargeableDays(0, QStringLiteral("C100"), At(3, 10), At(13, 10)),
                 EQuorvelDayCalculator);
}

// A hire of three days and its grace, give or take a minute, from every minute of a day:
// back at the grace is still three days, a minute over is four. The moments are built as a
// booking builds them, a date plus an "hh:nn" time as a fraction of a day.
TEST(DayCalculatorTest, BackExactlyTheGraceLateChargesNoExtraDayFromEveryStartMinute)
{
    struct TOffset
    {
        const char* Name;
        int Minutes;
        int Days;
    };
    const TOffset offsets[] = {{"one minute under", -1, 3}, {"at the grace", 0, 3}, {"one minute over", 1, 4}};
    const double firstDay = EncodeDate(2024, 6, 3).Value();
    int failures = 0;
    for (int start = 0; start < 1440; ++start)
        for (int grace = 0; grace <= 120; ++grace)
            for (const TOffset& o : offsets) {
                // Minutes from midnight of the first day. With start 1439, grace 1 and no offset
                // this is 5760, exactly midnight four days later.
                const int end = start + 3 * 1440 + grace + o.Minutes;
                const TDateTime from = firstDay + start / 1440.0;
                // The first division is on integers and adds whole days; the second is on doubles
                // and adds the time of day. Most minutes have no exact binary fraction, which is
                // what this sweep puts under strain.
                const TDateTime to = firstDay + end / 1440 + (end % 1440) / 1440.0;
                TDayCalculator calculator;
                calculator.Calculate(grace, from, to);
                // The counter moves only on a mismatch, and only the first ten of the 522720
                // combinations are reported one by one.
                if (calculator.ChargeableDayCount() != o.Days && ++failures <= 10)
                    ADD_FAILURE() << o.Name << ": start minute " << start << ", grace " << grace << " gives "
                                  << calculator.ChargeableDayCount() << " days, not " << o.Days;
            }
    EXPECT_EQ(failures, 0);
}
