/*
 * Checks rate card pricing from its parts up to whole quotes: amount strings, units, hire days,
 * period matching, daily bands, then the quoter that joins them. A quote uses a special period's
 * price when the hire fits a period the card allows, and otherwise the daily band for the number
 * of days. The chosen amount travels as text, where a leading F means one charge for the whole
 * hire, and is turned into units and a total. Where exactness matters, money is compared as whole
 * ten-thousandths.
 */
#include "Pricing/uKTNRateCardQuoter.h"
#include "Pricing/uKTNTariffPeriodRules.h"
#include "Pricing/uKTNTariffPriceAmountInterpreter.h"
#include "Pricing/uKTNTariffPriceCalculator.h"
#include "vcl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// June 2024: the 7th is a Friday, the 10th a Monday.
TDateTime At(int day, int hour, int minute = 0)
{
    return EncodeDateTime(2024, 6, day, hour, minute, 0, 0);
}

// A time without a date. It is compared with full moments, so the matching has to look at their
// time of day alone.
TDateTime Clock(int hour, int minute)
{
    return EncodeTime(hour, minute, 0, 0);
}

using TInterpreter = TKTNTariffPriceAmountInterpreter;

// The validators also rewrite the string they are given, so a row holds both the answer and the
// text left behind.
struct TValidatorCase
{
    const char* Kind; // F fixed amount, P percentage, A plain amount
    const char* Input;
    bool Valid;
    const char* Trimmed;
};

TEST(KTNAmountStrings, ValidatorsAnswerAndTrimToTheirPattern)
{
    // Extra decimals are cut, not rounded: 12.34567 becomes 12.3456. A percentage without its sign
    // is refused, yet the sign is added to the trimmed text, so 10 becomes 10% and would pass next
    // time. Text without digits is left empty.
    const TValidatorCase cases[] = {
        {"F", "F12.5", true, "F12.5"},
        {"F", "12.34567", false, "12.3456"},
        {"F", "x", false, ""},
        {"F", "abc12.5", false, "12.5"},
        {"F", "-5", true, "-5"},
        {"F", "f25", false, "25"},
        {"F", "", false, ""},
        {"P", "10", false, "10%"},
        {"P", "10%", true, "10%"},
        {"P", "abc", false, ""},
        {"P", "-2.5%", true, "-2.5%"},
        {"P", "", false, ""},
        {"A", "40", true, "40"},
        {"A", "F40", false, "40"},
        {"A", "12.", false, "12"},
        {"P", "12.34567%", false, "12.3456%"},
        {"P", "-1.55555%", false, "-1.5555%"},
        {"P", "12.34567", false, "12.3456%"},
        {"P", "x12.5%", false, "12.5%"},
        {"P", "%", false, ""},
    };
    TInterpreter interpreter;
    for (const TValidatorCase& c : cases) {
        // A new string for each row, because the validator changes it in place.
        QString s = QString::fromUtf8(c.Input);
        const QString kind = QString::fromLatin1(c.Kind);
        const bool valid = kind == u"F"   ? interpreter.IsValidFixedAmount(s)
                           : kind == u"P" ? interpreter.IsValidPercentage(s)
                                          : interpreter.IsValidAmount(s);
        EXPECT_EQ(valid, c.Valid) << c.Kind << " " << c.Input;
        EXPECT_EQ(s, QString::fromUtf8(c.Trimmed)) << c.Kind << " " << c.Input;
    }
}

TEST(KTNAmountStrings, ValuesFormattingAndDescriptions)
{
    // Raw values in 1/10000: read exactly, never through a binary double.
    struct TValueCase
    {
        const char* Text;
        qint64 Raw;
    };
    // The F and the percent sign do not alter the number: -5% reads as -5, not as a hundredth of
    // it. Empty text reads as zero.
    const TValueCase values[] = {
        {"", 0},           {"F40", 400000}, {"f40", 400000},   {"-5%", -50000}, {"12.3456", 123456},
        {"19.99", 199900}, {"0.155", 1550}, {"-2.5%", -25000}, {"F0.0001", 1},  {"2.675", 26750}};
    for (const TValueCase& c : values)
        EXPECT_EQ(TInterpreter::GetValue(QString::fromLatin1(c.Text)).Raw(), c.Raw) << c.Text;
    // A marker without digits raises, unlike empty text, and a comma is not taken as a decimal
    // point.
    for (const char* bad : {"F", "abc", "%", "1,5"})
        EXPECT_THROW(TInterpreter::GetValue(QString::fromLatin1(bad)), EConvertError) << bad;
    // A lower-case f counts as fixed here, although the fixed amount validator refuses f25.
    EXPECT_TRUE(TInterpreter::IsFixed(QStringLiteral("f1")));
    EXPECT_FALSE(TInterpreter::IsFixed(QString()));

    struct TFormatCase
    {
        bool Fixed;
        qint64 Raw;
        const char* Text;
    };
    // Trailing zeros are dropped, so 255000 shows as 25.5, and the minus sign comes after the F.
    const TFormatCase formats[] = {{false, 255000, "25.5"},    {true, 400000, "F40"}, {false, 3000, "0.3"},
                                   {false, 123456, "12.3456"}, {true, -50000, "F-5"}, {false, 0, "0"},
                                   {false, 199900, "19.99"}};
    for (const TFormatCase& c : formats)
        EXPECT_EQ(TInterpreter::FormatAmount(c.Fixed, Currency::FromRaw(c.Raw)), QString::fromLatin1(c.Text)) << c.Text;
    // What is shown is read back as the same value.
    for (qint64 raw : {1LL, 199900LL, 123456LL, -25000LL, 999999999LL})
        EXPECT_EQ(TInterpreter::GetValue(TInterpreter::FormatAmount(true, Currency::FromRaw(raw))).Raw(), raw) << raw;

    // A per-day amount is worded as Days even when a period title is given; only a fixed amount
    // takes the title.
    EXPECT_EQ(TInterpreter::Describe(QStringLiteral("25"), 3, QString()), QStringLiteral("(3 x Days @ \u00A325.00)"));
    EXPECT_EQ(TInterpreter::Describe(QStringLiteral("25"), 3, QStringLiteral("Weekend")),
              QStringLiteral("(3 x Days @ \u00A325.00)"));
    EXPECT_EQ(TInterpreter::Describe(QStringLiteral("F40"), 1, QStringLiteral("Weekend")),
              QStringLiteral("(1 x Weekend @ \u00A340.00)"));
    EXPECT_EQ(TInterpreter::Describe(QStringLiteral("F40"), 1, QString()), QStringLiteral("(1 x \u00A340.00)"));
    EXPECT_EQ(TInterpreter::Describe(QString(), 0, QString()), QStringLiteral("(0 x Days @ \u00A30.00)"));
}

TEST(KTNTariffPriceCalculator, UnitsOfAFiveOrSevenDayWeek)
{
    struct TCase
    {
        int Days;
        bool Fixed;
        int DaysInWeek;
        int Units;
    };
    // Each full week counts as DaysInWeek units and the rest is capped at that number. With five,
    // 13 days are 5 + min(6, 5) = 10 and 8 days are 5 + 1 = 6. A fixed amount is one unit, even
    // for 0 days.
    const TCase cases[] = {{13, false, 5, 10}, {8, false, 5, 6}, {14, false, 5, 10}, {13, false, 7, 13},
                           {13, true, 5, 1},   {0, true, 7, 1},  {13, false, 0, 0},  {6, false, 5, 5}};
    for (const TCase& c : cases)
        EXPECT_EQ(TKTNTariffPriceCalculator::CalculateUnits(c.Days, c.Fixed, c.DaysInWeek), c.Units)
            << c.Days << " days, week of " << c.DaysInWeek;
    // The nearest values outside the range on either side. They must raise rather than be clamped.
    for (int bad : {8, -1}) {
        try {
            TKTNTariffPriceCalculator::CalculateUnits(3, false, bad);
            ADD_FAILURE() << bad << " days in week did not raise";
        } catch (const EKTNTariffPriceCalculator& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Days in week must be between 0 and 7"));
        }
    }
    // Units x amount exactly, four places kept: 3 x 0.155 is 0.465, not a binary 0.46499...
    struct TPriceCase
    {
        int Days;
        const char* Amount;
        int DaysInWeek;
        qint64 Raw;
    };
    // The week is applied before the amount: 7 days at 12.3456 in a five-day week are 5 x 123456 =
    // 617280.
    const TPriceCase prices[] = {
        {13, "30", 5, 3000000},    {13, "F150", 5, 1500000}, {3, "0.155", 7, 4650},     {3, "45.99", 7, 1379700},
        {7, "12.3456", 5, 617280}, {1, "2.675", 7, 26750},   {29, "19.99", 7, 5797100}, {0, "40", 7, 0}};
    for (const TPriceCase& c : prices)
        EXPECT_EQ(
            TKTNTariffPriceCalculator::CalculatePriceFromAmount(c.Days, QString::fromLatin1(c.Amount), c.DaysInWeek)
                .Raw(),
            c.Raw)
            << c.Days << " x " << c.Amount;
}

TEST(KTNTariffPeriodRules, HireDaysOfTheNetwork)
{
    struct TCase
    {
        const char* Name;
        TDateTime Start, End;
        int Grace;
        int Days;
    };
    // Counts started 24-hour stretches, not calendar dates, so one minute past 24 hours makes a
    // second day unless the grace covers it. Reversed moments give the same count as in order.
    const TCase cases[] = {
        {"equal moments", At(3, 9), At(3, 9), 0, 0},
        {"one minute", At(3, 9), At(3, 9, 1), 0, 1},
        {"exactly 24 h", At(3, 9), At(4, 9), 0, 1},
        {"24 h 1 min", At(3, 9), At(4, 9, 1), 0, 2},
        {"exactly 48 h", At(3, 9), At(5, 9), 0, 2},
        {"reversed", At(5, 9), At(3, 9), 0, 2},
        {"grace covers the extra minute", At(3, 9), At(4, 9, 1), 1, 1},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TKTNTariffPeriodRules::CalculateDays(c.Grace, c.Start, c.End), c.Days) << c.Name;
}

TEST(KTNTariffPeriodRules, TimesCompareWithinTheToleranceWithoutWrapping)
{
    struct TCase
    {
        int Tolerance;
        TDateTime Period, Actual;
        bool Match;
    };
    // The tolerance is inclusive on both sides: 17:30 matches 18:00 at 30 minutes, 17:29 does not.
    // Across midnight, 23:55 and 0:02 count as 1433 minutes apart, not 7. Equal times match even
    // with a negative tolerance.
    const TCase cases[] = {
        {0, Clock(18, 0), At(7, 18), true},       {0, Clock(18, 0), At(7, 18, 1), false},
        {30, Clock(18, 0), At(7, 17, 30), true},  {30, Clock(18, 0), At(7, 18, 30), true},
        {30, Clock(18, 0), At(7, 17, 29), false}, {10, Clock(23, 55), At(8, 0, 2), false},
        {-5, Clock(9, 0), At(10, 9), true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TKTNTariffPeriodRules::TimeMatches(c.Tolerance, c.Period, c.Actual), c.Match)
            << c.Tolerance << " " << HourOf(c.Actual) << ":" << MinuteOf(c.Actual);
}

// Friday 18:00 to Monday 9:00. The key is what price rows and the list of allowed periods refer
// to; the title only shows in descriptions.
TKTNSpecificPeriodShape Weekend(const char* key, int tolerance = 0)
{
    TKTNSpecificPeriodShape p;
    p.Key = QString::fromLatin1(key);
    p.Title = QStringLiteral("Weekend");
    p.StartDow = 5;
    p.EndDow = 1;
    p.StartTime = Clock(18, 0);
    p.EndTime = Clock(9, 0);
    p.MinsTolerance = tolerance;
    return p;
}

// The weekdays keep their defaults, which the matching must read as no days given.
TKTNSpecificPeriodShape TimesOnly(const char* key, TDateTime from, TDateTime to)
{
    TKTNSpecificPeriodShape p;
    p.Key = QString::fromLatin1(key);
    p.StartTime = from;
    p.EndTime = to;
    return p;
}

TKTNSpecificPeriodShape DaysOnly(const char* key, int from, int to)
{
    // The times stay at their defaults here, so a match must depend on the weekdays and the length
    // alone.
    TKTNSpecificPeriodShape p;
    p.Key = QString::fromLatin1(key);
    p.StartDow = from;
    p.EndDow = to;
    return p;
}

TEST(KTNTariffPeriodRules, PeriodsMatchByDaysTimesAndLength)
{
    struct TCase
    {
        const char* Name;
        TKTNSpecificPeriodShape Period;
        TDateTime Start, End;
        bool Match;
    };
    // Weekdays alone would accept the hire from the 7th to the 17th, also Friday to Monday, so a
    // length limit has to refuse its ten days. Likewise, 18:00 to 18:00 next day fits the times
    // but is a whole day. A shape with neither days nor times matches nothing.
    const TCase cases[] = {
        {"weekend exactly", Weekend("w"), At(7, 18), At(10, 9), true},
        {"weekend early start within tolerance", Weekend("w", 30), At(7, 17, 40), At(10, 9), true},
        {"weekend early start without tolerance", Weekend("w"), At(7, 17, 40), At(10, 9), false},
        {"weekend wrong end day", Weekend("w"), At(7, 18), At(11, 9), false},
        {"days only, Friday to Monday", DaysOnly("d", 5, 1), At(7, 8), At(10, 20), true},
        {"days only, a week or more", DaysOnly("d", 5, 1), At(7, 8), At(17, 8), false},
        {"times only, same day", TimesOnly("t", Clock(18, 0), Clock(23, 0)), At(3, 18), At(3, 23), true},
        {"times only, a whole day", TimesOnly("t", Clock(18, 0), Clock(18, 0)), At(3, 18), At(4, 18), false},
        {"neither days nor times", TKTNSpecificPeriodShape{}, At(3, 18), At(3, 19), false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TKTNTariffPeriodRules::PeriodMatches(c.Period, c.Start, c.End), c.Match) << c.Name;
}

TEST(KTNTariffPeriodRules, FindPrefersDaysAndTimesThenTimesThenDaysAndSkipsUnallowed)
{
    // All three match an evening hire on Friday 7th from 18:00 to 23:00.
    const std::vector<TKTNSpecificPeriodShape> periods = {
        DaysOnly("days", 5, 5),
        TimesOnly("times", Clock(18, 0), Clock(23, 0)),
        [] {
            TKTNSpecificPeriodShape p = TimesOnly("both", Clock(18, 0), Clock(23, 0));
            p.StartDow = 5;
            p.EndDow = 5;
            return p;
        }(),
    };
    const TDateTime start = At(7, 18), end = At(7, 23);
    // A null list means no restriction. The result is an index into the full vector, not into the
    // allowed periods.
    EXPECT_EQ(TKTNTariffPeriodRules::FindSpecificPeriod(periods, nullptr, start, end), 2);
    const QStringList noBoth = {QStringLiteral("days"), QStringLiteral("times")};
    EXPECT_EQ(TKTNTariffPeriodRules::FindSpecificPeriod(periods, &noBoth, start, end), 1);
    const QStringList daysOnly = {QStringLiteral("days")};
    EXPECT_EQ(TKTNTariffPeriodRules::FindSpecificPeriod(periods, &daysOnly, start, end), 0);
    // An empty list allows no period, the opposite of a null one.
    const QStringList none;
    EXPECT_EQ(TKTNTariffPeriodRules::FindSpecificPeriod(periods, &none, start, end), -1);
}

TEST(KTNTariffPeriodRules, DailyBandWithTheLargestStartNotAboveTheDays)
{
    // A band starts at its first number and runs until the next one: 5 days fall in the band from
    // 3, and 40 days in the band from 7. Below the lowest start the answer is an empty string, not
    // a zero amount.
    const std::vector<TKTNDailyBand> bands = {{1, 50, false}, {3, 45, false}, {7, 150, true}};
    EXPECT_EQ(TKTNTariffPeriodRules::GetDailyAmount(bands, 5), QStringLiteral("45"));
    EXPECT_EQ(TKTNTariffPeriodRules::GetDailyAmount(bands, 40), QStringLiteral("F150"));
    EXPECT_EQ(TKTNTariffPeriodRules::GetDailyAmount(bands, 1), QStringLiteral("50"));
    EXPECT_EQ(TKTNTariffPeriodRules::GetDailyAmount(bands, 0), QString());
    const std::vector<TKTNDailyBand> fromThree = {{3, 45, false}};
    EXPECT_EQ(TKTNTariffPeriodRules::GetDailyAmount(fromThree, 2), QString());
}

// A card for group CDAR: RENT per group (five-day week) and CDW for all groups, an MLS item,
// and a RENT of another group; RENT and CDW have a weekend price.
struct TQuoteCard
{
    // The first text is the key that price rows use and the second is the name shown on the line.
    // An empty group fits every group, and the flag selects the five-day week.
    std::vector<TKTNQuoteItem> Items = {
        {"rent", "RENT", "CDAR", true},
        {"rent-other", "RENT", "ECMR", false},
        {"cdw", "CDW", "", false},
        {"mls", "MLS", "", false},
    };
    // An empty period key marks a daily band, whose number is its first day. Rows with a period
    // key carry 0 there and must not be taken for bands.
    std::vector<TKTNQuotePrice> Prices = {
        {"rent", "", 1, 40, false},
        {"rent", "", 7, 150, true},
        {"rent", "weekend", 0, 99, true},
        {"rent-other", "", 1, 10, false},
        {"cdw", "", 1, 5, false},
        {"cdw", "weekend", 0, 12, true},
        {"mls", "", 1, Currency::FromRaw(2000), false},
    };
    std::vector<TKTNSpecificPeriodShape> Periods = {Weekend("weekend")};
};

// Returns a pointer into the result, so the quote must stay alive in a variable while it is used.
// Null means there is no such line.
const TKTNQuoteLine* LineOf(const TKTNRateCardQuoter::TResult& r, const char* itemRef)
{
    for (const TKTNQuoteLine& l : r.Lines)
        if (l.ItemRef == QLatin1String(itemRef))
            return &l;
    return nullptr;
}

TEST(KTNRateCardQuoter, WeekendPriceOnlyWhenTheCardHasThePeriod)
{
    TQuoteCard card;
    const auto assigned = TKTNRateCardQuoter::Quote(card.Items, card.Prices, card.Periods, {QStringLiteral("weekend")},
                                                    QStringLiteral("CDAR"), At(7, 18), At(10, 9));
    // Two lines only: the RENT of the other group and the MLS item are left out. The size must
    // hold before the lines are indexed.
    ASSERT_EQ(assigned.Lines.size(), 2u);
    EXPECT_EQ(assigned.Lines[0].ItemRef, QStringLiteral("RENT"));
    EXPECT_EQ(assigned.Lines[0].Rate, QStringLiteral("F99"));
    EXPECT_EQ(assigned.Lines[0].Units, 1);
    EXPECT_EQ(assigned.Lines[0].TotalCost, 99);
    EXPECT_EQ(assigned.Lines[0].Description, QStringLiteral("(1 x Weekend @ \u00A399.00)"));
    EXPECT_EQ(assigned.Lines[1].Rate, QStringLiteral("F12"));

    // The same hire with no period allowed. Its 63 hours make 3 days, so the band from day 1
    // applies: 3 x 40 for RENT and 3 x 5 = 15 for CDW.
    const auto unassigned = TKTNRateCardQuoter::Quote(card.Items, card.Prices, card.Periods, {}, QStringLiteral("CDAR"),
                                                      At(7, 18), At(10, 9));
    EXPECT_EQ(unassigned.PeriodIndex, -1);
    EXPECT_EQ(unassigned.Days, 3);
    ASSERT_NE(LineOf(unassigned, "RENT"), nullptr);
    EXPECT_EQ(LineOf(unassigned, "RENT")->Rate, QStringLiteral("40"));
    EXPECT_EQ(LineOf(unassigned, "RENT")->Units, 3);
    EXPECT_EQ(LineOf(unassigned, "CDW")->TotalCost, 15);
}

TEST(KTNRateCardQuoter, LineTotalsAreExactForFourPlaceAmounts)
{
    // Every amount of four places, times every day count of a month: the line total is the
    // integer product, as a reference in 1/10000 computes it.
    TQuoteCard card;
    // Without the five-day flag units equal days. With it, 30 days would be only 22 units and the
    // plain product below would not hold.
    card.Items = {{"rent", "RENT", "", false}};
    int mismatches = 0;
    // The step gives 201 amounts, from 0.0001 to 19.9401, with varied last digits.
    for (qint64 raw = 1; raw < 200000; raw += 997) {
        card.Prices = {{"rent", "", 1, Currency::FromRaw(raw), false}};
        for (int days = 1; days <= 30; ++days) {
            const auto quote = TKTNRateCardQuoter::Quote(card.Items, card.Prices, {}, {}, QStringLiteral("CDAR"),
                                                         At(1, 9), IncDay(At(1, 9), days));
            // The line count is tested first so that an empty quote counts as a mismatch instead
            // of being indexed.
            if (quote.Lines.size() != 1 || quote.Lines[0].TotalCost.Raw() != raw * days
                || TInterpreter::GetValue(quote.Lines[0].Rate).Raw() != raw)
                ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(KTNRateCardQuoter, DailyBandsUnitsGroupsAndEqualMoments)
{
    TQuoteCard card;
    // From the 1st to the 14th at the same hour is 13 days, which reaches the fixed band from day
    // 7: one unit of 150.
    const auto fixedBand = TKTNRateCardQuoter::Quote(card.Items, card.Prices, card.Periods, {}, QStringLiteral("CDAR"),
                                                     At(1, 9), At(14, 9));
    EXPECT_EQ(fixedBand.Days, 13);
    EXPECT_EQ(LineOf(fixedBand, "RENT")->Rate, QStringLiteral("F150"));
    EXPECT_EQ(LineOf(fixedBand, "RENT")->Units, 1);
    EXPECT_EQ(LineOf(fixedBand, "RENT")->TotalCost, 150);
    // MLS has a daily price on the card and still gives no line.
    EXPECT_EQ(LineOf(fixedBand, "MLS"), nullptr);

    // Index 1 is the RENT band from day 7, so the order of Prices matters here. At 30 a day, 13
    // days in a five-day week are 10 units, or 300. The change stays in place for the quotes
    // below.
    card.Prices[1] = {"rent", "", 7, 30, false};
    const auto perDay = TKTNRateCardQuoter::Quote(card.Items, card.Prices, card.Periods, {}, QStringLiteral("CDAR"),
                                                  At(1, 9), At(14, 9));
    EXPECT_EQ(LineOf(perDay, "RENT")->Units, 10);
    EXPECT_EQ(LineOf(perDay, "RENT")->TotalCost, 300);

    // The other group gets its own RENT at 10, and also CDW, whose group is empty.
    const auto otherGroup = TKTNRateCardQuoter::Quote(card.Items, card.Prices, card.Periods, {}, QStringLiteral("ECMR"),
                                                      At(1, 9), At(2, 9));
    ASSERT_EQ(otherGroup.Lines.size(), 2u);
    EXPECT_EQ(LineOf(otherGroup, "RENT")->UnitCost, 10);
    EXPECT_NE(LineOf(otherGroup, "CDW"), nullptr);

    // No band starts at day 0, so the lines remain with an empty rate and no cost. The weekend
    // rows do hold 0 as their first day; ignoring their period key would wrongly give F99 here.
    const auto equal = TKTNRateCardQuoter::Quote(card.Items, card.Prices, card.Periods, {}, QStringLiteral("CDAR"),
                                                 At(3, 9), At(3, 9));
    EXPECT_EQ(equal.Days, 0);
    ASSERT_EQ(equal.Lines.size(), 2u);
    for (const TKTNQuoteLine& l : equal.Lines) {
        EXPECT_TRUE(l.Rate.isEmpty()) << qPrintable(l.ItemRef);
        EXPECT_EQ(l.TotalCost, 0);
    }
}

} // namespace
