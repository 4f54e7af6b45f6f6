/*
 * Pins down how cron expressions are split, turned into sets of numbers and matched against
 * calendar times, and that a cron event fires once in a matching minute. The first tests cover the
 * tokenizer that lists and ranges rely on, the next ones the expression itself, with tables of
 * good and malformed input. The last drives an event with simulated times, so it needs no waiting.
 */
#include "Eventing/quorvel.eventing.cronevent.h"
#include "Eventing/quorvel.eventing.engine.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// An empty list and a list with one empty token both give an empty string, so the first case below
// does not tell them apart.
QString join(const TStringArray& t)
{
    return t.join(u'|');
}

// The weekday is the third field of an expression, before day and month, unlike in the usual
// crontab order. DayOfWeek counts from 1 for Sunday, so subtracting 1 gives the 0 for Sunday that
// expressions use.
bool matchesAt(const QString& expr, TDateTime when)
{
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(when, y, mo, d, h, mi, s, ms);
    return TCronExpr(expr).Matches(mi, h, DayOfWeek(when) - 1, d, mo);
}

TDateTime at(int y, int mo, int d, int h, int mi)
{
    return EncodeDateTime(y, mo, d, h, mi, 0, 0);
}

} // namespace

TEST(StringTokenizer, SplitsAndKeepsSeparatorsInTheLastToken)
{
    struct Case
    {
        const char* text;
        char sep;
        // Index of the token that takes the rest of the text unsplit, or -1 for no limit. With 5,
        // the sixth token of seven numbers is "6 7".
        int last;
        const char* want;
    };
    const Case cases[] = {
        {"", ' ', -1, ""},
        {"a,b,,c", ',', -1, "a|b||c"},
        {",", ',', -1, "|"},
        {"1 2 3 4 5 6", ' ', 5, "1|2|3|4|5|6"},
        {"1 2 3 4 5 6 7", ' ', 5, "1|2|3|4|5|6 7"},
        {"a b c", ' ', 1, "a|b c"},
    };
    for (const Case& c : cases) {
        TStringArray tokens;
        TStringTokenizer::Tokenize(QString::fromLatin1(c.text), QChar::fromLatin1(c.sep), tokens, c.last);
        EXPECT_EQ(join(tokens), QString::fromLatin1(c.want)) << c.text;
    }
}

TEST(StringTokenizer, ListsAndRangesBecomeSets)
{
    const TByteSet s = TStringTokenizer::ListToSet(QStringLiteral("1,5-3,*,9"), u',');
    // 1, then 3, 4 and 5 from the reversed range, then 9 make five values; the star adds none.
    EXPECT_EQ(s.count(), 5u);
    for (int v : {1, 3, 4, 5, 9})
        EXPECT_TRUE(s.test(size_t(v))) << v;
    // A number too large for the set is reported through the flag, while text that is not a number
    // throws.
    bool outOfRange = false;
    TStringTokenizer::ListToSet(QStringLiteral("300"), u',', &outOfRange);
    EXPECT_TRUE(outOfRange);
    EXPECT_THROW(TStringTokenizer::ListToSet(QStringLiteral("*/5"), u','), EConvertError);
    EXPECT_THROW(TStringTokenizer::RangeToSet(QStringLiteral("-5")), EConvertError);
}

// Weekday and day of month must both match: "0 9 1 1 *" needs a first of the month that is also a
// Monday. "0 9 * 1 *" means the first of each month, not January.
TEST(CronExpr, MatchesTheTableOfTimes)
{
    struct Case
    {
        const char* expr;
        TDateTime when;
        bool want;
    };
    // 15/01/2024 is a Monday, 20/01/2024 a Saturday, 29/02/2024 a Thursday (leap day).
    const Case cases[] = {
        {"0 9 MON-FRI * *", at(2024, 1, 15, 9, 0), true},   {"0 9 MON-FRI * *", at(2024, 1, 20, 9, 0), false},
        {"0 9 MON-FRI * *", at(2024, 1, 15, 9, 1), false},  {"0 9 mon-fri * *", at(2024, 1, 19, 9, 0), true},
        {"0 9 * 1 *", at(2024, 2, 1, 9, 0), true},          {"0 9 * 1 *", at(2024, 2, 2, 9, 0), false},
        {"0 9 1 1 *", at(2024, 1, 1, 9, 0), true},  // the first is a Monday
        {"0 9 1 1 *", at(2024, 2, 1, 9, 0), false}, // the first is a Thursday
        {"30 8 * * jan,jul", at(2024, 7, 31, 8, 30), true}, {"30 8 * * jan,jul", at(2024, 8, 1, 8, 30), false},
        {"* * * 29 FEB", at(2024, 2, 29, 23, 59), true},  // leap day
        {"* * * 29 2", at(2023, 3, 1, 0, 0), false},      // no 29/02 in 2023
        {"59 23 * 31 *", at(2024, 12, 31, 23, 59), true}, // year end
        {"59 23 * 31 *", at(2024, 4, 30, 23, 59), false}, // a 30-day month's end
        {"0 0 * 28-31 *", at(2023, 2, 28, 0, 0), true},   // month end in a common year
        {"5-2 * * * *", at(2024, 1, 1, 10, 3), true},     // reversed range
        {"5-2 * * * *", at(2024, 1, 1, 10, 6), false},      {"0,15,30,45 * * * *", at(2024, 1, 1, 10, 45), true},
        {"* * SUN,SAT * *", at(2024, 1, 21, 12, 0), true}, // Sunday is 0
        {"* * 0 * *", at(2024, 1, 21, 12, 0), true},        {"* 9-17 * * *", at(2024, 1, 21, 18, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesAt(QString::fromLatin1(c.expr), c.when), c.want) << c.expr << " at " << c.when.Value();
}

// Separates two kinds of failure. Two spaces in a row create an empty sixth field, so the count is
// wrong and only Matches throws. A leading space in front of four fields gives the right count of
// five, but the empty first one is not a number, so the constructor throws.
TEST(CronExpr, MalformedExpressionsFailAtEvaluation)
{
    // Wrong field count or out-of-range values: invalid, raised by Matches.
    for (const char* e : {"0 9 * * * *", "0 9  * * *", "0 9 * *", "70 * * * *", "60 * * * *", "* 24 * * *", "* * 7 * *",
                          "* * * 0 *", "* * * 32 *", "* * * * 13", "* * * * 0", "0-70 * * * *"}) {
        const TCronExpr expr{QString::fromLatin1(e)};
        EXPECT_TRUE(expr.Invalid()) << e;
        try {
            expr.Matches(0, 9, 1, 1, 1);
            ADD_FAILURE() << e << " matched";
        } catch (const Exception& ex) {
            EXPECT_EQ(ex.Message(), QStringLiteral("Invalid cron expression: ") + QString::fromLatin1(e));
        }
    }
    // Non-numbers: the integer conversion error, at every construction.
    for (const char* e : {"*/5 * * * *", " 9 * * *", "-5 * * * *", "0 9 XYZ * *"})
        EXPECT_THROW(TCronExpr{QString::fromLatin1(e)}, EConvertError) << e;
}

TEST(CronEvent, EvaluatesEveryCalendarMinuteOnce)
{
    // The cron event gets a bare pointer to the engine, so the engine is declared first and
    // destroyed last.
    TIntf<IEventEngine> engine(new TInternalEventEngine);
    engine->SetNodeID(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    TIntf<TCronEvent> cron(new TCronEvent(engine.get()));
    cron->SetCronExpression(QStringLiteral("* * * * *"));
    // Checks about once a second, drifting a little, over two hours: each minute exactly once.
    int evaluations = 0;
    QSet<qint64> minutes;
    // Times are in days, so dividing by 86400 turns seconds into that unit.
    double t = at(2024, 3, 1, 10, 0).Value() + 0.3 / 86400.0;
    const double end = at(2024, 3, 1, 12, 0).Value();
    while (t < end) {
        if (cron->CheckAt(TDateTime(t))) {
            ++evaluations;
            int y, mo, d, h, mi, s, ms;
            DecodeDateTime(TDateTime(t), y, mo, d, h, mi, s, ms);
            // The minute of the day: 10:00 is 600 and 11:59 is 719. The end is exclusive, which
            // makes 120 minutes.
            minutes.insert(h * 60 + mi);
        }
        t += 1.02 / 86400.0;
    }
    EXPECT_EQ(evaluations, 120);
    // With as many distinct minutes as evaluations, none was skipped and none came twice.
    EXPECT_EQ(minutes.size(), 120);
    // Two checks in one minute evaluate once.
    TIntf<TCronEvent> other(new TCronEvent(engine.get()));
    other->SetCronExpression(QStringLiteral("* * * * *"));
    // Seconds 1 and 31 fall in the same minute, so only the first fires; 10:01:00 fires after just
    // 29 more seconds, because the calendar minute counts and not the time elapsed.
    EXPECT_TRUE(other->CheckAt(EncodeDateTime(2024, 3, 1, 10, 0, 1, 0)));
    EXPECT_FALSE(other->CheckAt(EncodeDateTime(2024, 3, 1, 10, 0, 31, 0)));
    EXPECT_TRUE(other->CheckAt(EncodeDateTime(2024, 3, 1, 10, 1, 0, 0)));
}
