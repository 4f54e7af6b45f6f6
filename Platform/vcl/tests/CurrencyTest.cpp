#include "vcl/Currency.h"
#include "vcl/Exceptions.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <limits>

TEST(Currency, SumsAreExact)
{
    EXPECT_EQ(Currency(0.1) + Currency(0.2), Currency(0.3));
    Currency total;
    for (int i = 0; i < 1000; ++i)
        total += Currency(0.01);
    EXPECT_EQ(total, Currency(10));
    EXPECT_EQ((Currency(0.3) - Currency(0.1)).Raw(), 2000);
}

TEST(Currency, FromDoubleRoundsTheFourthDecimalHalfToEven)
{
    struct Case { double value; qint64 raw; };
    const Case cases[] = {
        // n/32 are the doubles that fall exactly on a half of the fourth decimal
        {0.03125, 312}, {0.09375, 938}, {0.15625, 1562}, {-0.03125, -312},
        // 0.00015 is stored just below the half and 0.00005 just above it
        {0.00015, 1}, {0.00005, 1}, {1.23456, 12346}, {-1.23454, -12345}, {0.1, 1000},
        {1e14, 1000000000000000000LL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Currency(c.value).Raw(), c.raw) << c.value;
    EXPECT_THROW(Currency(1e16), EOverflow);
    EXPECT_THROW(Currency(std::numeric_limits<double>::quiet_NaN()), EOverflow);
}

TEST(Currency, ProductsAndQuotientsRoundHalfToEven)
{
    struct Case { qint64 a, b, product, quotient; };   // raw values (×10000)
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
    EXPECT_EQ(Currency(100) / Currency(1.2), Currency(83.3333));
}

TEST(Currency, OverflowAndDivisionByZeroRaise)
{
    const Currency max = Currency::FromRaw(std::numeric_limits<qint64>::max());
    EXPECT_THROW(max + Currency::FromRaw(1), EOverflow);
    EXPECT_THROW(-max - Currency(2), EOverflow);
    EXPECT_THROW(max * Currency(2), EOverflow);
    EXPECT_THROW(max / Currency(0.5), EOverflow);
    EXPECT_THROW(Currency(1) / Currency(), EZeroDivide);
}

TEST(Currency, TextRoundTrips)
{
    struct Case { const char* text; qint64 raw; const char* written; };
    const Case cases[] = {
        {"12.5", 125000, "12.5"}, {"-0.5", -5000, "-0.5"}, {"12", 120000, "12"},
        {"0.0001", 1, "0.0001"}, {"+3.10", 31000, "3.1"}, {"1.00005", 10000, "1"},
        {"1.00015", 10002, "1.0002"}, {"1.000050001", 10001, "1.0001"},
        {"-922337203685477.5808", std::numeric_limits<qint64>::min(), "-922337203685477.5808"},
    };
    for (const Case& c : cases) {
        Currency value;
        ASSERT_TRUE(Currency::TryParse(QString::fromLatin1(c.text), value)) << c.text;
        EXPECT_EQ(value.Raw(), c.raw) << c.text;
        EXPECT_EQ(value.ToString(), QString::fromLatin1(c.written));
    }
    for (const char* bad : {"", "-", ".", "1,5", "1.2.3", " 1", "abc", "922337203685477.5808"}) {
        Currency value;
        EXPECT_FALSE(Currency::TryParse(QString::fromLatin1(bad), value)) << bad;
    }
}

TEST(Currency, VariantEquality)
{
    EXPECT_EQ(QVariant::fromValue(Currency(1.5)), QVariant::fromValue(Currency(1.5)));
    EXPECT_NE(QVariant::fromValue(Currency(1.5)), QVariant::fromValue(Currency(1.5001)));
}
