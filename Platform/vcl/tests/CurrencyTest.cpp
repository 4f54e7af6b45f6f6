/*
 * Checks Currency as a fixed-point number: a 64-bit integer counting ten-thousandths, read with
 * Raw() and built with FromRaw(). The tests mostly compare raw values, which shows the exact
 * rounding that a comparison through double could hide. Halves go to the even neighbour, whether
 * they come from a double, a text, a product or a quotient. Arithmetic and conversions that leave
 * the 64-bit range raise instead of wrapping, while TryParse reports the same by returning false.
 */
#include "vcl/Currency.h"
#include "vcl/Exceptions.h"
#include "vcl/Variants.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <functional>
#include <limits>

TEST(Currency, SumsAreExact)
{
    EXPECT_EQ(Currency(0.1) + Currency(0.2), Currency(0.3));
    Currency total;
    // Each step adds exactly 100 raw units, so the sum is 100000. The same loop on doubles would
    // drift away from 10, as 0.01 has no exact binary form.
    for (int i = 0; i < 1000; ++i)
        total += Currency(0.01);
    EXPECT_EQ(total, Currency(10));
    EXPECT_EQ((Currency(0.3) - Currency(0.1)).Raw(), 2000);
}

TEST(Currency, FromDoubleRoundsTheFourthDecimalHalfToEven)
{
    struct Case
    {
        double value;
        qint64 raw;
    };
    // 0.03125 × 10000 is 312.5 and goes to the even 312, while 0.09375 gives 937.5 and goes to the
    // even 938. The sign does not change the rule.
    const Case cases[] = {
        // n/32 are the doubles that fall exactly on a half of the fourth decimal
        {0.03125, 312},
        {0.09375, 938},
        {0.15625, 1562},
        {-0.03125, -312},
        // 0.00015 is stored just below the half and 0.00005 just above it
        {0.00015, 1},
        {0.00005, 1},
        {1.23456, 12346},
        {-1.23454, -12345},
        {0.1, 1000},
        {1e14, 1000000000000000000LL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Currency(c.value).Raw(), c.raw) << c.value;
    // 1e16 would need a raw value of 1e20, and the largest is about 9.22e18.
    EXPECT_THROW(Currency(1e16), EOverflow);
    // NaN has no raw value at all and is reported the same way as a number out of range.
    EXPECT_THROW(Currency(std::numeric_limits<double>::quiet_NaN()), EOverflow);
}

TEST(Currency, ProductsAndQuotientsRoundHalfToEven)
{
    struct Case
    {
        // A product is a × b / 10000 and a quotient is a × 10000 / b. For the raw values 15 and
        // 1000 that is 1.5, rounded to 2, and 150.
        qint64 a, b, product, quotient;
    }; // raw values (×10000)
    const Case cases[] = {
        // 0.0005 × 0.1 = 0.00005 → 0.0000 (even); 0.0015 × 0.1 = 0.00015 → 0.0002
        {5, 1000, 0, 50},
        {15, 1000, 2, 150},
        {25, 1000, 2, 250},
        {-15, 1000, -2, -150},
        // 1 / 3 and 2 / 3 at the fourth decimal
        {10000, 30000, 30000, 3333},
        {20000, 30000, 60000, 6667},
        // 0.0001 / 20000 = 0.000000005 → 0; 0.0003 / 2 = 0.00015 → 0.0002; 0.0001 / 2 → 0.0000
        {3, 20000, 6, 2},
        {1, 20000, 2, 0},
        {-3, 20000, -6, -2},
    };
    for (const Case& c : cases) {
        const Currency a = Currency::FromRaw(c.a), b = Currency::FromRaw(c.b);
        EXPECT_EQ((a * b).Raw(), c.product) << c.a << " * " << c.b;
        EXPECT_EQ((a / b).Raw(), c.quotient) << c.a << " / " << c.b;
    }
    EXPECT_EQ(Currency(19.99) * Currency(3), Currency(59.97));
    // 1000000 × 10000 / 12000 is 833333.33, which rounds to the raw value 833333.
    EXPECT_EQ(Currency(100) / Currency(1.2), Currency(83.3333));
}

TEST(Currency, OverflowAndDivisionByZeroRaise)
{
    const Currency max = Currency::FromRaw(std::numeric_limits<qint64>::max());
    EXPECT_THROW(max + Currency::FromRaw(1), EOverflow);
    // -max lies one raw unit above the smallest value, so taking away a single unit would still
    // fit. Currency(2) takes away 20000.
    EXPECT_THROW(-max - Currency(2), EOverflow);
    EXPECT_THROW(max * Currency(2), EOverflow);
    EXPECT_THROW(max / Currency(0.5), EOverflow);
    // A default-constructed Currency is zero, and dividing by it raises its own exception type,
    // not EOverflow.
    EXPECT_THROW(Currency(1) / Currency(), EZeroDivide);
}

TEST(Currency, TextRoundTrips)
{
    struct Case
    {
        const char* text;
        qint64 raw;
        const char* written;
    };
    // 1.00005 is 10000.5 raw units and goes to the even 10000, while 1.00015 is 10001.5 and goes
    // to 10002. 1.000050001 lies just above the half and goes up to 10001, so digits after the
    // fifth decimal still count. Trailing zeros are not written back.
    const Case cases[] = {
        {"12.5", 125000, "12.5"},
        {"-0.5", -5000, "-0.5"},
        {"12", 120000, "12"},
        {"0.0001", 1, "0.0001"},
        {"+3.10", 31000, "3.1"},
        {"1.00005", 10000, "1"},
        {"1.00015", 10002, "1.0002"},
        {"1.000050001", 10001, "1.0001"},
        {"-922337203685477.5808", std::numeric_limits<qint64>::min(), "-922337203685477.5808"},
    };
    for (const Case& c : cases) {
        Currency value;
        ASSERT_TRUE(Currency::TryParse(QString::fromLatin1(c.text), value)) << c.text;
        EXPECT_EQ(value.Raw(), c.raw) << c.text;
        EXPECT_EQ(value.ToString(), QString::fromLatin1(c.written));
    }
    // The last text is one raw unit above the largest value; the same digits are accepted with a
    // minus sign, because the negative side reaches one unit further.
    for (const char* bad : {"", "-", ".", "1,5", "1.2.3", " 1", "abc", "922337203685477.5808"}) {
        Currency value;
        EXPECT_FALSE(Currency::TryParse(QString::fromLatin1(bad), value)) << bad;
    }
}

TEST(Currency, VariantEquality)
{
    EXPECT_EQ(QVariant::fromValue(Currency(1.5)), QVariant::fromValue(Currency(1.5)));
    // 1.5 and 1.5001 are one raw unit apart, the smallest difference there is.
    EXPECT_NE(QVariant::fromValue(Currency(1.5)), QVariant::fromValue(Currency(1.5001)));
}

TEST(Currency, ConversionsAtAndBeyondTheRangeRaise)
{
    // Whole numbers run to ±922,337,203,685,477; raw values to 9,223,372,036,854,775,807.
    const qint64 maxWhole = 922337203685477LL;
    const Currency max = Currency::FromRaw(std::numeric_limits<qint64>::max());
    const Currency min = Currency::FromRaw(std::numeric_limits<qint64>::min());
    // Constructors and operators report a range error as EOverflow, whereas conversions from a
    // variant report it as EVariantTypeCastError.
    enum Outcome { Fits, Overflow, VariantError };
    struct Case
    {
        const char* what;
        // Holds the conversion back until the loop calls it, so an exception is thrown inside the
        // expectation and not while the table is being built.
        std::function<Currency()> convert;
        Outcome outcome;
        // Compared only for Fits; the other outcomes leave it at 0.
        qint64 raw;
    };
    // maxWhole × 10000 ends in 770000 and the largest raw value in 775807, so one more whole unit,
    // 10000 raw, no longer fits. 922337203685477.5 gives a raw value ending in 775000 and fits;
    // the next double, .625, gives 776250 and does not. The smallest value has no positive
    // counterpart, so negating it, or multiplying or dividing it by -1, overflows.
    const Case cases[] = {
        {"int64 at the top", [&] { return Currency(maxWhole); }, Fits, maxWhole * 10000},
        {"int64 at the bottom", [&] { return Currency(-maxWhole); }, Fits, -maxWhole * 10000},
        {"int64 one beyond", [&] { return Currency(maxWhole + 1); }, Overflow, 0},
        {"int64 one below", [&] { return Currency(-maxWhole - 1); }, Overflow, 0},
        {"int64 far beyond", [] { return Currency(qint64(1000000000000000000LL)); }, Overflow, 0},
        {"int64 largest", [] { return Currency(std::numeric_limits<qint64>::max()); }, Overflow, 0},
        {"int64 smallest", [] { return Currency(std::numeric_limits<qint64>::min()); }, Overflow, 0},
        {"int largest", [] { return Currency(std::numeric_limits<int>::max()); }, Fits,
         qint64(std::numeric_limits<int>::max()) * 10000},
        {"double inside", [] { return Currency(922337203685477.5); }, Fits, 9223372036854775000LL},
        {"double beyond", [] { return Currency(922337203685477.625); }, Overflow, 0},
        {"double below", [] { return Currency(-922337203685477.625); }, Overflow, 0},
        {"double infinite", [] { return Currency(std::numeric_limits<double>::infinity()); }, Overflow, 0},
        {"variant int64 at the top", [&] { return VarAsCurrency(QVariant(qlonglong(maxWhole))); }, Fits,
         maxWhole * 10000},
        {"variant int64 beyond", [] { return VarAsCurrency(QVariant(qlonglong(1000000000000000000LL))); }, VariantError,
         0},
        {"variant int64 below", [&] { return VarAsCurrency(QVariant(qlonglong(-maxWhole - 1))); }, VariantError, 0},
        {"variant uint64 beyond", [] { return VarAsCurrency(QVariant(qulonglong(1) << 63)); }, VariantError, 0},
        {"variant double beyond", [] { return VarAsCurrency(QVariant(1e16)); }, VariantError, 0},
        {"variant to type", [] { return VarAsType(QVariant(qlonglong(1) << 60), varCurrency).value<Currency>(); },
         VariantError, 0},
        {"product at the top", [&] { return Currency::FromRaw(maxWhole * 10000) * Currency(1); }, Fits,
         maxWhole * 10000},
        {"product beyond", [&] { return Currency(maxWhole) * Currency(1.0001); }, Overflow, 0},
        {"product of the smallest and -1", [&] { return min * Currency(-1); }, Overflow, 0},
        {"quotient beyond", [&] { return Currency(maxWhole) / Currency(0.9999); }, Overflow, 0},
        {"quotient of the smallest by -1", [&] { return min / Currency(-1); }, Overflow, 0},
        {"quotient at the top", [&] { return max / Currency(1); }, Fits, std::numeric_limits<qint64>::max()},
        {"negated smallest", [&] { return -min; }, Overflow, 0},
        {"negated largest", [&] { return -max; }, Fits, -std::numeric_limits<qint64>::max()},
    };
    for (const Case& c : cases) {
        switch (c.outcome) {
        case Fits: EXPECT_EQ(c.convert().Raw(), c.raw) << c.what; break;
        case Overflow: EXPECT_THROW(c.convert(), EOverflow) << c.what; break;
        case VariantError: EXPECT_THROW(c.convert(), EVariantTypeCastError) << c.what; break;
        }
    }
}
