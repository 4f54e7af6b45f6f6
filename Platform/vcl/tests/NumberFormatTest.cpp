/*
 * Pins the exact text made from numbers and the values parsed back from text, mostly through
 * tables of input and expected result. It covers picture strings, general, fixed and currency
 * layouts, parsing, and Format with its errors. Doubles and Currency are tested apart, because a
 * double may lie just beside the decimal written in the source while Currency counts whole
 * ten-thousandths. Tests that pass no settings rely on the global ones, expecting '.' for
 * decimals, ',' for thousands and the pound sign, so a test that changes those must restore them.
 */
#include "vcl/Exceptions.h"
#include "vcl/NumberFormat.h"

#include <gtest/gtest.h>

TEST(NumberFormat, FormatFloatPictures)
{
    // In a picture '0' forces a digit and '#' shows one only where needed: 42 in "00000" gives
    // "00042", and 0 in "#.##" gives no text. Integer digits beyond the picture are never cut.
    // Quoted text is copied, with a minus sign placed before it.
    struct Case
    {
        const char* picture;
        double value;
        const char* expected;
    };
    // Rounding comes before grouping, so 999.5 carries to 1000 and gains a comma. With an
    // exponent, 12345 is 1.2345 * 10^4 and shows as 1.23E+04; "E-" leaves out the plus sign. An
    // empty picture, or a value as large as 1e20, falls back to the general format.
    const Case cases[] = {
        {"0.00", 1234.5, "1234.50"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"#,##0", 999.5, "1,000"},
        {"0.00", 0.125, "0.13"}, // the shown digits round halves away from zero
        {"0.00", -0.125, "-0.13"},
        {"0", 2.5, "3"},
        {"0.00", 1.005, "1.00"}, // 1.005 is stored just below the half
        {"0.00", 2.675, "2.67"},
        {"#.##", 0.5, ".5"},
        {"#.##", 0, ""},
        {"0.###", 1.5, "1.5"},
        {"0.0##", 1, "1.0"},
        {"00000", 42, "00042"},
        {"0", 12345, "12345"},
        {"0,000", 5, "0,005"},
        {"'\u00a3'#,##0.00", 1234.5, "\u00a31,234.50"},
        {"'\u00a3'#,##0.00", -1234.5, "-\u00a31,234.50"},
        {"\"Total: \"0", 7, "Total: 7"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.00E+00", 0.00012345, "1.23E-04"},
        {"0.00E-00", 12345, "1.23E04"},
        {"0.###E+0", 1500, "1.5E+3"},
        {"0.00E+00", 0, "0.00E+00"},
        {"0.00", 1e20, "1E20"},
        {"", 1.5, "1.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.picture), c.value), QString::fromUtf8(c.expected))
            << c.picture << " " << c.value;
}

TEST(NumberFormat, FormatFloatSections)
{
    // Sections stand for positive, negative and zero, split at ';'. The negative section gets the
    // value without its sign, so -5 in "(0.00)" gives "(5.00)" and the picture must mark it
    // itself.
    struct Case
    {
        const char* picture;
        double value;
        const char* expected;
    };
    // The zero section is chosen after rounding: 0.001 in "0.00" shows only zeros, so 'zero' is
    // used. Without a zero section, the first one formats the zero.
    const Case cases[] = {
        {"0.00;(0.00)", -5, "(5.00)"},
        {"0.00;(0.00)", 5, "5.00"},
        {"0.00;(0.00)", 0, "0.00"},
        {"0.00;(0.00);'zero'", 0, "zero"},
        {"0.00;(0.00);'zero'", 0.001, "zero"}, // shows as zero, so the zero section
        {"0.00;(0.00);'zero'", -0.001, "zero"},
        {"0.00;(0.00)", -0.001, "0.00"}, // no "-0.00"
        {"0.00;;'zero'", -5, "-5.00"},   // an empty negative section: the first, signed
        {"0.00;'neg'", -5, "neg"},
        {"'a;b' 0;'c'", -1, "c"}, // ';' inside quotes does not split
        // An empty first section formats as general, also for a negative shown as zero.
        {";0.00", -1.5, "1.50"},
        {";0.00", 0, "0"},
        {";0.00", 2.5, "2.5"},
        {";0.00", -0.001, "-0.001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.picture), c.value), QString::fromUtf8(c.expected))
            << c.picture << " " << c.value;
}

TEST(NumberFormat, SeparatorsComeFromTheSettings)
{
    // A local object passed to each call, so the global settings stay as they are.
    TFormatSettings fs;
    fs.DecimalSeparator = QLatin1Char(',');
    fs.ThousandSeparator = QLatin1Char('.');
    // The ',' and '.' in a picture are fixed placeholders; the characters shown come from the
    // settings.
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5, fs), QStringLiteral("1.234,50"));
    EXPECT_EQ(FloatToStr(2.5, fs), QStringLiteral("2,5"));
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("1,5"), fs), 1.5);
    // The point is the thousands separator here, and parsing accepts no thousands separators.
    EXPECT_THROW(StrToFloat(QStringLiteral("1.5"), fs), EConvertError);
}

TEST(NumberFormat, FormatCurrIsExact)
{
    struct Case
    {
        // raw counts ten-thousandths: 12345650 is 1234.5650 and shows as 1,234.57, while 1249 is
        // 0.1249 and shows as 0.12. The last row needs exact integer work: a double of that size
        // moves in steps of 0.125, so .5807 would become .625 and show as .63.
        const char* picture;
        qint64 raw;
        const char* expected;
    };
    const Case cases[] = {
        {"#,##0.00", 12345650, "1,234.57"},
        {"0.00", 1250, "0.13"},
        {"0.00", -1250, "-0.13"},
        {"0.00", 1249, "0.12"},
        {"0.0000", 1, "0.0001"},
        {"0.00;(0.00);'nil'", 0, "nil"},
        {"#,##0.00", -9223372036854775807LL, "-922,337,203,685,477.58"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatCurr(QString::fromUtf8(c.picture), Currency::FromRaw(c.raw)), QString::fromUtf8(c.expected))
            << c.picture << " " << c.raw;
}

TEST(NumberFormat, FloatToStrGeneral)
{
    // At most 15 significant digits are shown, which hides the binary error of 0.1 + 0.2. The
    // exponent form starts at 1e15 on the large side and below 0.0001 on the small side, so the
    // rows sit on both sides of each limit.
    struct Case
    {
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {100, "100"},
        {-2.5, "-2.5"},
        {0, "0"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {1.5e-7, "1.5E-7"},
        {1e20, "1E20"},
        {999999999999999, "999999999999999"},
        {1e15, "1E15"},
        {123456789012345678.0, "1.23456789012346E17"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToStr(c.value), QString::fromLatin1(c.expected)) << c.expected;
}

TEST(NumberFormat, FloatToStrFFormats)
{
    // precision counts significant digits. digits counts decimals, but for ffExponent it is the
    // least number of exponent digits: 1234.5 with 4 and 2 gives 1.235E+03, and 0.0012 with 3 and
    // 0 gives 1.20E-3. A value that rounds to zero loses its minus sign.
    struct Case
    {
        double value;
        TFloatFormat format;
        int precision, digits;
        const char* expected;
    };
    const Case cases[] = {
        {1234.5678, ffFixed, 15, 2, "1234.57"},
        {1234.5678, ffNumber, 15, 2, "1,234.57"},
        {1234.5, ffExponent, 4, 2, "1.235E+03"},
        {0.0012, ffExponent, 3, 0, "1.20E-3"},
        {1234.5, ffCurrency, 15, 2, "\u00a31,234.50"},
        {-1234.5, ffCurrency, 15, 2, "-\u00a31,234.50"},
        {-0.001, ffFixed, 15, 2, "0.00"},
        {1e20, ffFixed, 15, 2, "1E20"},
        {2.5, ffFixed, 15, 0, "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), QString::fromUtf8(c.expected)) << c.expected;
}

TEST(NumberFormat, CurrencyLayoutCodes)
{
    TFormatSettings fs;
    fs.CurrencyString = QStringLiteral("$");
    // The position in each array is the layout code itself, so reordering the entries would change
    // what is tested.
    const char* const positive[] = {"$1.00", "1.00$", "$ 1.00", "1.00 $"};
    for (int code = 0; code < 4; ++code) {
        fs.CurrencyFormat = code;
        EXPECT_EQ(CurrToStrF(Currency(1), ffCurrency, 2, fs), QString::fromLatin1(positive[code])) << code;
    }
    // Each code fixes the place of sign or brackets, symbol and blank together; code 0 is
    // "($1.00)" and code 15 is "(1.00 $)".
    const char* const negative[] = {"($1.00)", "-$1.00",  "$-1.00",   "$1.00-",  "(1.00$)", "-1.00$",
                                    "1.00-$",  "1.00$-",  "-1.00 $",  "-$ 1.00", "1.00 $-", "$ 1.00-",
                                    "$ -1.00", "1.00- $", "($ 1.00)", "(1.00 $)"};
    for (int code = 0; code < 16; ++code) {
        fs.NegCurrFormat = code;
        EXPECT_EQ(CurrToStrF(Currency(-1), ffCurrency, 2, fs), QString::fromLatin1(negative[code])) << code;
    }
}

TEST(NumberFormat, CurrToStr)
{
    EXPECT_EQ(CurrToStr(Currency(12.5)), QStringLiteral("12.5"));
    EXPECT_EQ(CurrToStr(Currency::FromRaw(-1)), QStringLiteral("-0.0001"));
    // Adds 1000 and 2000 ten-thousandths, so the sum is exactly 0.3 with no rounding to hide.
    EXPECT_EQ(CurrToStr(Currency(0.1) + Currency(0.2)), QStringLiteral("0.3"));
    EXPECT_EQ(CurrToStrF(Currency(1234.565), ffNumber, 2), QStringLiteral("1,234.57"));
    EXPECT_EQ(CurrToStrF(Currency(1234.565), ffFixed, 0), QStringLiteral("1235"));
}

TEST(NumberFormat, StrToFloatAndStrToCurr)
{
    // Blanks around the number and a bare point on either side are accepted. Inner blanks, a
    // comma, an exponent without digits and a value too large for a double, such as 1e999, are
    // not.
    struct Case
    {
        const char* text;
        bool valid;
        double value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5},   {" -2.5e3 ", true, -2500}, {".5", true, 0.5},   {"5.", true, 5},  {"+7", true, 7},
        {"1E-2", true, 0.01}, {"1,5", false, 0},         {"", false, 0},      {"1e", false, 0}, {"1.2.3", false, 0},
        {"abc", false, 0},    {"1e999", false, 0},       {"1 000", false, 0},
    };
    for (const Case& c : cases) {
        double value = 0;
        EXPECT_EQ(TryStrToFloat(QString::fromLatin1(c.text), value), c.valid) << c.text;
        // The output value is compared only on success; what it holds after a failure is left
        // open.
        if (c.valid)
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
    try {
        StrToFloat(QStringLiteral("abc"));
        // Reached only if nothing was thrown.
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'abc' is not a valid floating point value"));
    }
    EXPECT_EQ(StrToFloatDef(QStringLiteral("x"), 3.5), 3.5);

    // Halves go to the even neighbour here: 1.23455 is 12345.5 ten-thousandths and becomes 12346,
    // while 1.23445 is 12344.5 and becomes 12344. Formatting, by contrast, rounds shown halves
    // away from zero.
    struct CurrCase
    {
        const char* text;
        qint64 raw;
    };
    const CurrCase currencies[] = {
        {"0.1", 1000},    {"1.23455", 12346}, {"1.23445", 12344}, {"-1.23455", -12346},
        {"1e2", 1000000}, {" 12.5 ", 125000}, {"1.5E-3", 15},
    };
    for (const CurrCase& c : currencies)
        EXPECT_EQ(StrToCurr(QString::fromLatin1(c.text)).Raw(), c.raw) << c.text;
    EXPECT_THROW(StrToCurr(QStringLiteral("12,5")), EConvertError);
    // This would need 1e34 ten-thousandths, far beyond the qint64 limit of about 9.22e18.
    EXPECT_THROW(StrToCurr(QStringLiteral("1e30")), EConvertError);
}

TEST(NumberFormat, FormatSpecifiers)
{
    EXPECT_EQ(Format(QStringLiteral("%d"), 42), QStringLiteral("42"));
    EXPECT_EQ(Format(QStringLiteral("%5d|%-5d|"), 42, 42), QStringLiteral("   42|42   |"));
    EXPECT_EQ(Format(QStringLiteral("%.3d %.3d"), 7, -7), QStringLiteral("007 -007"));
    // A negative int is shown in 32 bits, so -1 gives eight F digits. For integers the precision
    // is a minimum digit count filled with zeros.
    EXPECT_EQ(Format(QStringLiteral("%x %x %.4x"), 255, -1, 10), QStringLiteral("FF FFFFFFFF 000A"));
    EXPECT_EQ(Format(QStringLiteral("%u"), -1), QStringLiteral("4294967295"));
    // A 64-bit argument keeps its full width: 2 to the power 40.
    EXPECT_EQ(Format(QStringLiteral("%d"), qint64(1) << 40), QStringLiteral("1099511627776"));
    EXPECT_EQ(Format(QStringLiteral("%s and %s"), "a", QStringLiteral("b")), QStringLiteral("a and b"));
    EXPECT_EQ(Format(QStringLiteral("%1:s %0:s"), "a", "b"), QStringLiteral("b a"));
    // An index also moves the position for what follows: after "%1:s" the plain "%s" takes
    // argument 2, "c", and "%0:s" goes back to "a".
    EXPECT_EQ(Format(QStringLiteral("%1:s %s %0:s"), "a", "b", "c"), QStringLiteral("b c a"));
    // For strings the precision is a maximum length and the width a minimum, padded on the left
    // unless '-' is given.
    EXPECT_EQ(Format(QStringLiteral("%.2s|%6s|%-6s|"), "abcdef", "ab", "ab"), QStringLiteral("ab|    ab|ab    |"));
    // Each '*' takes an argument of its own: 5 is the width for 42, then 1 is the number of
    // decimals for 2.25.
    EXPECT_EQ(Format(QStringLiteral("%*d|%.*f"), 5, 42, 1, 2.25), QStringLiteral("   42|2.3"));
    EXPECT_EQ(Format(QStringLiteral("%f %.0f %.1f"), 1.005, 0.5, 2.25), QStringLiteral("1.00 1 2.3"));
    EXPECT_EQ(Format(QStringLiteral("%n"), 1234567.5), QStringLiteral("1,234,567.50"));
    EXPECT_EQ(Format(QStringLiteral("%m|%m"), Currency(1234.5), -1234.5),
              QStringLiteral("\u00a31,234.50|-\u00a31,234.50"));
    // Without a precision, %e shows 15 significant digits, and its exponent has at least three
    // digits, as in %g.
    EXPECT_EQ(Format(QStringLiteral("%e"), 1234.5), QStringLiteral("1.23450000000000E+003"));
    EXPECT_EQ(Format(QStringLiteral("%g %g"), 0.5, 1e20), QStringLiteral("0.5 1E020"));
    EXPECT_EQ(Format(QStringLiteral("%f"), TDateTime(1.5)), QStringLiteral("1.50"));
    EXPECT_EQ(Format(QStringLiteral("100%%")), QStringLiteral("100%"));
    EXPECT_EQ(Format(QStringLiteral("%s=%d"), QVariantList{QStringLiteral("k"), 3}), QStringLiteral("k=3"));
}

TEST(NumberFormat, FormatRejectsMismatches)
{
    // Argument types must fit without conversion: %s refuses the integer 5, %f refuses an integer
    // as well, and %d refuses 1.5 and true. An unknown letter and a '%' at the end give the same
    // error.
    struct Case
    {
        const char* format;
        QVariantList args;
    };
    const Case cases[] = {
        {"%d", {QStringLiteral("x")}},
        {"%d", {1.5}},
        {"%s", {5}},
        {"%f", {5}},
        {"%k", {1}},
        {"%d", {true}},
        {"abc %", {}},
    };
    for (const Case& c : cases) {
        try {
            Format(QString::fromLatin1(c.format), c.args);
            ADD_FAILURE() << c.format;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Format '%1' invalid or incompatible with argument").arg(QLatin1String(c.format)));
        }
    }
    // Running out of arguments has its own message, which quotes the whole format string.
    try {
        Format(QStringLiteral("%d %d"), 1);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No argument for format '%d %d'"));
    }
}
