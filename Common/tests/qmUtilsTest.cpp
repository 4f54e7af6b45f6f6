/*
 * Checks the helpers for money, dates, texts, colours, files and widgets, mostly with tables of
 * inputs and expected results that a loop walks through, printing the input when a row fails.
 * Money cases lean on a fixed-point currency that counts ten-thousandths, so halves are exact
 * where a double would miss them. Date cases build TDateTime values and compare them as doubles.
 * The file test also changes the environment and the disk: it sets a variable for the process and
 * makes a directory that it removes at its end.
 */
#include "Common/qmColorUtils.h"
#include "Common/qmStringFuncs.h"
#include "Common/qmUtils.h"
#include "vcl/Exceptions.h"
#include "vcl/StringList.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QWidget>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Parses text instead of taking a double, so that 1.005 arrives as exactly 10050 ten-thousandths.
// A failed parse is reported without stopping the test, since the fatal ASSERT macros cannot be
// used in a function that returns a value.
Currency Cur(const char* text)
{
    Currency c;
    EXPECT_TRUE(Currency::TryParse(QString::fromLatin1(text), c)) << text;
    return c;
}

} // namespace

TEST(qmUtilsMoney, RoundCurrency2DPRoundsHalvesAwayFromZeroExactly)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // 1.005 leaves 50 of 100 ten-thousandths, a true half, and moves away from zero, while 1.0049
    // leaves 49 and drops. The last row has a raw value of 9223372036854775, which is odd and
    // above 2^53, so a detour through double could not hold it.
    const Case cases[] = {
        {"1.005", "1.01"}, {"-1.005", "-1.01"}, {"1.0049", "1"},
        {"2.345", "2.35"}, {"-2.345", "-2.35"}, {"2.3449", "2.34"},
        {"0", "0"},        {"-0.0049", "0"},    {"922337203685.4775", "922337203685.48"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundCurrency2DP(Cur(c.in)), Cur(c.out)) << c.in;
}

TEST(qmUtilsMoney, RoundCurrencyByDigits)
{
    struct Case
    {
        const char* in;
        int digits;
        const char* out;
    };
    // The digits argument is the power of ten to round to: -2 keeps hundredths, 0 whole units, and
    // 1 tens, so 125 becomes 130. At -4 and below the value stays as it is, because a currency has
    // four decimals. At 14 the step is far larger than the amount, so the result is 0.
    const Case cases[] = {
        {"1.005", -2, "1.01"}, // the exact two-decimal path
        {"-1.005", -2, "-1.01"},
        {"12.36", -1, "12.4"},
        {"-12.36", -1, "-12.4"},
        {"12.34", -1, "12.3"},
        {"12.5", 0, "13"},
        {"-12.5", 0, "-13"},
        {"12.4999", 0, "12"},
        {"125", 1, "130"},
        {"1.2346", -3, "1.235"},
        // Exact on the scaled value: no binary fraction tips a half below the line.
        {"0.15", -1, "0.2"},
        {"1.45", -1, "1.5"},
        {"-0.15", -1, "-0.2"},
        {"2.675", -2, "2.68"},
        {"1.0005", -3, "1.001"},
        {"1.2345", -4, "1.2345"},
        {"1.2345", -6, "1.2345"},
        {"922337203685.4775", 0, "922337203685"},
        {"922337203685.4775", 14, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundCurrency(Cur(c.in), c.digits), Cur(c.out)) << c.in << " at " << c.digits;
}

TEST(qmUtilsMoney, VatPercentages)
{
    struct Case
    {
        double amount;
        double rate;
        double vat;
        double gross;
        double net;
    };
    // The net column takes the rate out of an amount that already includes it: 120 at 20 percent
    // is 120 / 1.2 = 100, not 120 - 24 = 96. A rate of zero changes nothing, and a negative amount
    // keeps its sign throughout.
    const Case cases[] = {
        {100.0, 20.0, 20.0, 120.0, 83.333333333333343},
        {120.0, 20.0, 24.0, 144.0, 100.0},
        {100.0, 17.5, 17.5, 117.5, 85.106382978723403},
        {117.5, 17.5, 20.5625, 138.0625, 100.0},
        {59.99, 0.0, 0.0, 59.99, 59.99},
        {-50.0, 5.0, -2.5, -52.5, -47.619047619047613},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(PercentOf(c.amount, c.rate), c.vat) << c.amount << " at " << c.rate;
        EXPECT_DOUBLE_EQ(AddPercent(c.amount, c.rate), c.gross) << c.amount << " at " << c.rate;
        EXPECT_DOUBLE_EQ(RemovePercent(c.amount, c.rate), c.net) << c.amount << " at " << c.rate;
    }
}

TEST(qmUtilsMoney, SignAndRoundAwayFromZero)
{
    struct Case
    {
        double x;
        int sign;
        qint64 away;
    };
    // A fraction of whatever size moves the value to the next whole number away from zero, so 2.1
    // gives 3 and -0.5 gives -1. Whole numbers stay put.
    const Case cases[] = {{2.1, 1, 3}, {-2.1, -1, -3}, {2.0, 1, 2}, {0.0, 0, 0}, {-0.5, -1, -1}, {7.999, 1, 8}};
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(c.x), c.sign) << c.x;
        EXPECT_EQ(RoundAwayFromZero(c.x), c.away) << c.x;
    }
}

TEST(qmUtilsMoney, FormatCurrencyAmountTakesTheGivenSymbolAndDecimals)
{
    const QString text = FormatCurrencyAmount(1234.5, 2, QStringLiteral("£"));
    // Looks for fragments instead of the full text, because separators and the place of the symbol
    // vary with the locale. The 50 shows that 1234.5 was padded to two decimals.
    EXPECT_TRUE(text.contains(QStringLiteral("£"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("50"))) << text.toStdString();
    EXPECT_FALSE(FormatCurrencyAmount(1.0, 4, QStringLiteral("€")).isEmpty());
}

TEST(qmUtilsMoney, FormatCurrencyAmountShowsTheExactDigits)
{
    // The comparison assumes the formatter writes the system locale's decimal point, which the
    // lambda below turns into a dot so that the expected texts hold on machines with other
    // settings.
    const QLocale locale = QLocale::system();
    // The text without symbol and group separators, '.' for the locale's decimal point.
    auto digits = [&locale](const QString& AText) {
        QString kept;
        for (const QChar c : AText) {
            // A locale shows a negative amount with a sign or in brackets.
            if (c.isDigit() || c == u'-')
                kept += c;
            else if (c == u'(')
                kept += u'-';
            else if (QString(c) == locale.decimalPoint())
                kept += u'.';
        }
        return kept;
    };
    // FromRaw takes ten-thousandths, so 25'000 is 2.5 and shows as 3 without decimals. A raw -1 is
    // -0.0001, which rounds to zero at two decimals and must then lose its minus sign.
    const struct
    {
        Currency Value;
        int Digits;
        const char* Shown;
    } cases[] = {
        // Beyond what a double holds to the fourth decimal.
        {Currency::FromRaw(9'999'999'999'999'999), 4, "999999999999.9999"},
        {Currency::FromRaw(-9'007'199'254'740'993), 4, "-900719925474.0993"},
        // 1.005 is 1.00499… as a double; the exact value rounds half away from zero.
        {Currency::FromRaw(10'050), 2, "1.01"},
        {Currency::FromRaw(-10'050), 2, "-1.01"},
        {Currency::FromRaw(12'500), 4, "1.2500"},
        {Currency::FromRaw(-1), 2, "0.00"},
        {Currency::FromRaw(25'000), 0, "3"},
    };
    for (const auto& c : cases) {
        const QString text = FormatCurrencyAmount(c.Value, c.Digits, QStringLiteral("£"));
        EXPECT_TRUE(text.contains(QStringLiteral("£"))) << text.toStdString();
        EXPECT_EQ(digits(text), QString::fromLatin1(c.Shown)) << text.toStdString();
    }
}

TEST(qmUtilsDates, IsoTextRoundTrips)
{
    // The values cover a leap day, midnight, fields that need zero padding, and noon on 30
    // December 1899, day zero of the TDateTime count. They fall on whole seconds because the text
    // carries no fraction and could not bring one back.
    const TDateTime values[] = {
        EncodeDateTime(2024, 2, 29, 23, 59, 59, 0),
        EncodeDateTime(1999, 12, 31, 0, 0, 0, 0),
        EncodeDateTime(2000, 1, 1, 8, 5, 3, 0),
        EncodeDateTime(1899, 12, 30, 12, 0, 0, 0),
    };
    for (TDateTime value : values) {
        const QString text = DateTimeToISO8601(value, QStringLiteral("T"));
        EXPECT_DOUBLE_EQ(double(ISO8601ToDateTime(text)), double(value)) << text.toStdString();
    }
    EXPECT_EQ(DateTimeToISO8601(EncodeDateTime(2000, 1, 1, 8, 5, 3, 0), QStringLiteral(" ")),
              QStringLiteral("2000-01-01 08:05:03"));
}

TEST(qmUtilsDates, IsoTextIsReadByPosition)
{
    struct Case
    {
        const char* text;
        TDateTime expected;
    };
    // Blanks at the ends are ignored, and a missing time or missing seconds count as zero. What
    // follows the seconds is not applied: the +01:00 in the last row leaves the hour at 10.
    const Case cases[] = {
        {"2024-03-05", EncodeDateTime(2024, 3, 5, 0, 0, 0, 0)},
        {"  2024-03-05T10:20  ", EncodeDateTime(2024, 3, 5, 10, 20, 0, 0)},
        {"2024-03-05T10:20:30", EncodeDateTime(2024, 3, 5, 10, 20, 30, 0)},
        {"2024-03-05T10:20:30.123+01:00", EncodeDateTime(2024, 3, 5, 10, 20, 30, 0)},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(double(ISO8601ToDateTime(QString::fromLatin1(c.text))), double(c.expected)) << c.text;

    // An hour without minutes is refused instead of being read as 10:00. So are 30 February and
    // month 13, which have the right shape but name no real day.
    const char* bad[] = {"2024-0x-05", "2024-02-30", "2024-03-05T10", "", "2024-13-01"};
    for (const char* text : bad)
        EXPECT_THROW(ISO8601ToDateTime(QString::fromLatin1(text)), EConvertError) << text;
}

TEST(qmUtilsDates, IsoTextWithTheZoneOffset)
{
    struct Case
    {
        const char* zone;
        TDateTime at;
        const char* suffix;
    };
    // The time is local to the zone and the suffix is the offset in force at that moment, so
    // London changes between January and July and Sydney changes the other way round. Offsets with
    // odd minutes matter most when negative: -03:30 is -210 minutes, and dividing that by 60 with
    // rounding down would give -4 hours.
    const Case cases[] = {
        {"Europe/London", EncodeDateTime(2024, 7, 1, 12, 0, 0, 0), "+01:00"},
        {"Europe/London", EncodeDateTime(2024, 1, 15, 12, 0, 0, 0), "+00:00"},
        {"America/New_York", EncodeDateTime(2024, 1, 15, 12, 0, 0, 0), "-05:00"},
        {"America/New_York", EncodeDateTime(2024, 7, 1, 12, 0, 0, 0), "-04:00"},
        {"Asia/Kolkata", EncodeDateTime(2024, 7, 1, 12, 0, 0, 0), "+05:30"},
        {"Asia/Kathmandu", EncodeDateTime(2024, 7, 1, 12, 0, 0, 0), "+05:45"},
        {"America/St_Johns", EncodeDateTime(2024, 1, 15, 12, 0, 0, 0), "-03:30"},
        {"Australia/Sydney", EncodeDateTime(2024, 1, 15, 12, 0, 0, 0), "+11:00"},
        {"Australia/Sydney", EncodeDateTime(2024, 7, 1, 12, 0, 0, 0), "+10:00"},
    };
    for (const Case& c : cases) {
        const QTimeZone zone(c.zone);
        // Stops here when the machine has no data for the zone, since the comparison below would
        // mean nothing.
        ASSERT_TRUE(zone.isValid()) << c.zone;
        const QString text = DateTimeToISO8601WithOffset(c.at, zone);
        EXPECT_EQ(text, DateTimeToISO8601(c.at, QStringLiteral("T")) + QString::fromLatin1(c.suffix)) << c.zone;
    }
}

TEST(qmUtilsDates, DaylightSavingFollowsTheZoneRules)
{
    const QTimeZone london("Europe/London");
    TDateTime start, end;
    ASSERT_TRUE(GetDaylightSavingDates(london, 2021, start, end));
    // Both moments are given as the local clock reads just before the change: 01:00 in winter time
    // for the start, and 02:00 in summer time for the end.
    EXPECT_DOUBLE_EQ(double(start), double(EncodeDateTime(2021, 3, 28, 1, 0, 0, 0)));
    EXPECT_DOUBLE_EQ(double(end), double(EncodeDateTime(2021, 10, 31, 2, 0, 0, 0)));
    // A zone without daylight saving in that year returns false.
    EXPECT_FALSE(GetDaylightSavingDates(QTimeZone("Asia/Kolkata"), 2021, start, end));
    // The start moment itself already counts as daylight time, and the second before it does not.
    EXPECT_TRUE(IsInDaylightSaving(EncodeDateTime(2021, 3, 28, 1, 0, 0, 0), london));
    EXPECT_FALSE(IsInDaylightSaving(EncodeDateTime(2021, 3, 28, 0, 59, 59, 0), london));
}

TEST(qmUtilsDates, DateFromTransitionRule)
{
    struct Case
    {
        int year;
        TTransitionRule rule;
        TDateTime expected;
    };
    // A rule starts with month, weekday with 0 for Sunday, and week, followed by the hour. Week 5
    // means the last such weekday, even when there are four: March 2023 has Sundays on 5, 12, 19
    // and 26, so the 26th is taken, while March 2024 has a fifth on the 31st.
    const Case cases[] = {
        {2024, {3, 0, 5, 1, 0, 0, 0}, EncodeDateTime(2024, 3, 31, 1, 0, 0, 0)}, // last Sunday
        {2023, {3, 0, 5, 1, 0, 0, 0}, EncodeDateTime(2023, 3, 26, 1, 0, 0, 0)},
        {2024, {3, 0, 2, 2, 0, 0, 0}, EncodeDateTime(2024, 3, 10, 2, 0, 0, 0)},  // second Sunday
        {2024, {11, 0, 1, 2, 0, 0, 0}, EncodeDateTime(2024, 11, 3, 2, 0, 0, 0)}, // first Sunday
        {2024, {2, 4, 5, 0, 0, 0, 0}, EncodeDateTime(2024, 2, 29, 0, 0, 0, 0)},  // last Thursday
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(double(DateFromTransitionRule(c.year, c.rule)), double(c.expected)) << c.year;
}

TEST(qmUtilsDates, DayBoundariesAndMonths)
{
    TDateTime t = EncodeDateTime(2024, 2, 10, 14, 30, 15, 500);
    EXPECT_FALSE(IsEndOfDay(t));
    // Changes its argument in place and clears the milliseconds. IsEndOfDay() looks no finer than
    // seconds, so it accepts 23:59:59.000 and 23:59:59.999 alike.
    SetEndOfDay(t);
    EXPECT_DOUBLE_EQ(double(t), double(EncodeDateTime(2024, 2, 10, 23, 59, 59, 0)));
    EXPECT_TRUE(IsEndOfDay(t));
    EXPECT_TRUE(IsEndOfDay(EncodeDateTime(2024, 2, 10, 23, 59, 59, 999)));

    TDateTime s = EncodeDateTime(2024, 2, 10, 14, 30, 15, 500);
    SetStartOfDay(s);
    EXPECT_DOUBLE_EQ(double(s), double(EncodeDate(2024, 2, 10)));

    TDateTime only = EncodeDateTime(2024, 2, 10, 14, 30, 15, 500);
    // Unlike SetEndOfDay(), this drops the date too and leaves a bare time of 23:59:59.
    SetEndOfDayTime(only);
    EXPECT_DOUBLE_EQ(double(only), double(EncodeTime(23, 59, 59, 0)));

    const TDateTime feb = EncodeDateTime(2024, 2, 10, 9, 15, 0, 0);
    // The flag picks the time of day: false keeps 09:15, true moves it to 23:59:59.
    // SetDayOfMonth() below takes the same flag.
    EXPECT_DOUBLE_EQ(double(EndOfMonth(feb, false)), double(EncodeDateTime(2024, 2, 29, 9, 15, 0, 0)));
    EXPECT_DOUBLE_EQ(double(EndOfMonth(EncodeDate(2023, 2, 1), false)), double(EncodeDate(2023, 2, 28)));
    EXPECT_DOUBLE_EQ(double(EndOfMonth(feb, true)), double(EncodeDateTime(2024, 2, 29, 23, 59, 59, 0)));

    EXPECT_DOUBLE_EQ(double(SetDayOfMonth(feb, 3, false)), double(EncodeDateTime(2024, 2, 3, 9, 15, 0, 0)));
    EXPECT_DOUBLE_EQ(double(SetDayOfMonth(feb, 3, true)), double(EncodeDateTime(2024, 2, 3, 23, 59, 59, 0)));
    // A day the month does not have throws instead of rolling over, so 31 April does not turn into
    // 1 May.
    try {
        SetDayOfMonth(EncodeDate(2024, 4, 1), 31, false);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid day for month"));
    }

    // The date comes from the first argument and the time from the second. The other halves,
    // 01:02:03 and 1 January 2001, are discarded.
    EXPECT_DOUBLE_EQ(
        double(CombineDateAndTime(EncodeDateTime(2024, 5, 6, 1, 2, 3, 0), EncodeDateTime(2001, 1, 1, 17, 45, 0, 0))),
        double(EncodeDateTime(2024, 5, 6, 17, 45, 0, 0)));
    EXPECT_EQ(DateTimeToFileStamp(EncodeDateTime(2024, 5, 6, 7, 8, 9, 0)), QStringLiteral("20240506_070809"));
}

TEST(qmUtilsTexts, GuidForms)
{
    struct Case
    {
        bool strip;
        bool lower;
        int length;
        bool braces;
        bool dashes;
        bool lowerCase;
    };
    // Stripping removes braces and dashes, leaving 32 hex digits. Lower case without stripping
    // also drops the braces but keeps the dashes, which is why its length is 36 and not 38.
    const Case cases[] = {
        {false, false, 38, true, true, false},
        {true, false, 32, false, false, false},
        {false, true, 36, false, true, true},
        {true, true, 32, false, false, true},
    };
    for (const Case& c : cases) {
        const QString g = CreateGUIDString(c.strip, c.lower);
        EXPECT_EQ(g.length(), c.length) << g.toStdString();
        EXPECT_EQ(g.startsWith(u'{') && g.endsWith(u'}'), c.braces) << g.toStdString();
        EXPECT_EQ(g.count(u'-'), c.dashes ? 4 : 0) << g.toStdString();
        EXPECT_EQ(g == g.toLower(), c.lowerCase) << g.toStdString();
        EXPECT_EQ(g == g.toUpper(), !c.lowerCase) << g.toStdString();
    }
    EXPECT_NE(CreateGUIDString(false, true), CreateGUIDString(false, true));
    // The dashed forms pass as keys with or without braces, at 36 and 38 characters. The stripped
    // form of 32 does not.
    EXPECT_TRUE(IsValidPkeyLength(CreateGUIDString(false, true)));
    EXPECT_TRUE(IsValidPkeyLength(CreateGUIDString(false, false)));
    EXPECT_FALSE(IsValidPkeyLength(CreateGUIDString(true, true)));
    EXPECT_FALSE(IsValidPkeyLength(QString()));
}

TEST(qmUtilsTexts, Md5Hex)
{
    EXPECT_EQ(MD5Hex(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    // A standard MD5 test input, so the expected value does not depend on the code under test. The
    // hex digits are compared in lower case.
    EXPECT_EQ(MD5Hex(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
}

TEST(qmUtilsTexts, PosFrom)
{
    struct Case
    {
        int start;
        const char* text;
        const char* sub;
        int expected;
    };
    // Positions count from 1 and refer to the whole text, not to the starting point: searching
    // abcabc from 4 finds c at 6. Zero means not found, and a start of 0 or beyond the end gives
    // zero as well.
    const Case cases[] = {
        {3, "abcabc", "c", 3}, {1, "abcabc", "c", 3},  {4, "abcabc", "c", 6}, {0, "abc", "a", 0},
        {7, "abcabc", "c", 0}, {6, "abcabc", "c", 6},  {2, "abcabc", "x", 0}, {5, "abcabc", "a", 0},
        {1, "abcabc", "a", 1}, {2, "abcabc", "bc", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PosFrom(c.start, QString::fromLatin1(c.text), QString::fromLatin1(c.sub)), c.expected)
            << c.start << " " << c.text << " " << c.sub;
}

TEST(qmUtilsTexts, RandomStringDrawsFromTheAlphabet)
{
    EXPECT_TRUE(RandomString(0, QString()).isEmpty());
    // An empty alphabet stands for digits and letters of both cases. The long result gives a stray
    // character a fair chance to show up.
    const QString standard = RandomString(200, QString());
    EXPECT_EQ(standard.length(), 200);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-zA-Z]*$")).match(standard).hasMatch());
    // An alphabet of one character makes the random result predictable.
    EXPECT_EQ(RandomString(5, QStringLiteral("x")), QStringLiteral("xxxxx"));
}

TEST(qmUtilsTexts, QuotedCsvAndVariantText)
{
    TStringList list;
    list.Add(QStringLiteral("a"));
    list.Add(QStringLiteral("say \"hi\""));
    list.Add(QString());
    // Items are quoted even when empty, and a quote character inside an item is doubled. After the
    // switch to the single quote below, double quotes are ordinary text and stay single.
    EXPECT_EQ(StringListToQuotedCSV(list), QStringLiteral("\"a\",\"say \"\"hi\"\"\",\"\""));
    list.SetQuoteChar(u'\'');
    EXPECT_EQ(StringListToQuotedCSV(list), QStringLiteral("'a','say \"hi\"',''"));

    EXPECT_EQ(VarStringToStr(QVariant(QStringLiteral("x"))), QStringLiteral("x"));
    // A number is not converted to text: 5 gives an empty string, not "5".
    EXPECT_EQ(VarStringToStr(QVariant(5)), QString());
    EXPECT_EQ(VarStringToStr(QVariant()), QString());
}

TEST(qmUtilsTexts, NullToEmpty)
{
    // The match ignores case but needs the whole text, so a word that merely begins with null is
    // left alone.
    EXPECT_EQ(TStringFuncs::NullToEmpty(QStringLiteral("NuLL")), QString());
    EXPECT_EQ(TStringFuncs::NullToEmpty(QStringLiteral("nullable")), QStringLiteral("nullable"));
}

TEST(qmUtilsColours, HexToColorAndContrast)
{
    struct Case
    {
        const char* text;
        TColor colour;
    };
    // The colour holds red in its lowest byte, so the text FF0000 becomes 0x0000FF and 123456
    // becomes 0x563412. Leading hashes are dropped, however many. What remains must have six
    // digits; five or seven give 0, not an error.
    const Case cases[] = {
        {"#FF0000", 0x0000FF},  {"00FF00", 0x00FF00}, {"#0000ff", 0xFF0000},
        {"##123456", 0x563412}, {"#FF000", 0},        {"", 0},
        {"FF00001", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TColorUtils::HexToColor(QString::fromLatin1(c.text)), c.colour) << c.text;
    // Six characters that are not hex digits throw, unlike a wrong length.
    EXPECT_THROW(TColorUtils::HexToColor(QStringLiteral("GG0000")), EConvertError);
    EXPECT_EQ(TColorUtils::StripHash(QStringLiteral("a#b")), QStringLiteral("a#b"));

    EXPECT_EQ(TColorUtils::ContrastTextColor(0x808080), 0xFFFFFF); // 384: still dark
    // The sum of the three channels decides. 0x81 + 0x80 + 0x80 is 385, one above the last dark
    // value, so the text turns black.
    EXPECT_EQ(TColorUtils::ContrastTextColor(0x818080), 0);
    EXPECT_EQ(TColorUtils::ContrastTextColor(0), 0xFFFFFF);
    EXPECT_EQ(TColorUtils::ContrastTextColor(0xFFFFFF), 0);
}

TEST(qmUtilsFiles, PathsAndEnvironment)
{
    EXPECT_TRUE(GetApplicationPath().endsWith(u'/'));
    EXPECT_TRUE(GetTempDirectory().endsWith(u'/'));
    qputenv("QV_TEST_DIR", "/srv/q");
    // Surrounding blanks are trimmed, and both the percent and the dollar spelling are expanded. A
    // variable that is not set stays in the path as written.
    EXPECT_EQ(ExpandEnvironmentPath(QStringLiteral(" %QV_TEST_DIR%/a ")), QStringLiteral("/srv/q/a"));
    EXPECT_EQ(ExpandEnvironmentPath(QStringLiteral("${QV_TEST_DIR}/b")), QStringLiteral("/srv/q/b"));
    EXPECT_EQ(ExpandEnvironmentPath(QStringLiteral("%QV_NOT_SET_X%/c")), QStringLiteral("%QV_NOT_SET_X%/c"));

    // The GUID gives each run its own directory, so runs at the same time do not disturb one
    // another.
    const QString dir = GetTempDirectory() + QStringLiteral("qmutils_") + CreateGUIDString(true, true);
    qputenv("QV_TEST_DIR", dir.toLocal8Bit());
    const QString made = ForceDirectoryPath(QStringLiteral("$QV_TEST_DIR/x/y"), true);
    // With true the path ends in a slash, which the file names below depend on. With false it
    // comes back without one.
    EXPECT_EQ(made, dir + QStringLiteral("/x/y/"));
    EXPECT_TRUE(QDir(made).exists());
    EXPECT_EQ(ForceDirectoryPath(QStringLiteral("$QV_TEST_DIR/x/y"), false), dir + QStringLiteral("/x/y"));

    QFile file(made + QStringLiteral("data.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12345");
    // Closing writes out the buffered bytes, without which the size on disk could still be 0.
    file.close();
    // The name may be a pattern. No match gives -1, which keeps it apart from an empty file of
    // size 0.
    EXPECT_EQ(GetFileSizeByName(made + QStringLiteral("*.txt")), 5);
    EXPECT_EQ(GetFileSizeByName(made + QStringLiteral("*.csv")), -1);
    QDir(dir).removeRecursively();
}

TEST(qmUtilsControls, SetControlsEnabledReachesNestedChildrenOnlyWhenRecursive)
{
    QWidget parent;
    auto* edit = new QLineEdit(&parent);
    auto* group = new QGroupBox(&parent);
    auto* inner = new QCheckBox(group);
    SetControlsEnabled(&parent, false, false);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(group->isEnabled());
    // A disabled group makes its children report disabled too, so isEnabled() could not show
    // whether the call reached the check box. Qt sets this attribute when the widget itself is
    // disabled.
    EXPECT_FALSE(inner->testAttribute(Qt::WA_ForceDisabled));
    // Enables the direct children again, so that the recursive call starts from a known state.
    SetControlsEnabled(&parent, true, false);
    SetControlsEnabled(&parent, false, true);
    EXPECT_TRUE(inner->testAttribute(Qt::WA_ForceDisabled));
    // The widget passed in is left alone; its children are what the call changes.
    EXPECT_TRUE(parent.isEnabled());
}
