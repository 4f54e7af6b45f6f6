#include "Pricing/uMoneyRounding.h"
#include "vcl/Exceptions.h"

#include <QString>
#include <gtest/gtest.h>

#include <cstdint>

namespace {

Currency C(const char* AText)
{
    Currency c;
    EXPECT_TRUE(Currency::TryParse(QString::fromLatin1(AText), c)) << AText;
    return c;
}

// ---- the reference: integers only, nothing of the code under test

qint64 Abs(qint64 v)
{
    return v < 0 ? -v : v;
}
qint64 WithSign(qint64 ASign, qint64 AMagnitude)
{
    return ASign < 0 ? -AMagnitude : AMagnitude;
}

// n / d to the nearest integer, halves away from zero; d > 0.
qint64 HalfAway(qint64 n, qint64 d)
{
    return WithSign(n, (Abs(n) * 2 + d) / (2 * d));
}

// n / d to the nearest integer, halves to the even one; d > 0.
qint64 HalfEven(qint64 n, qint64 d)
{
    const qint64 q = Abs(n) / d, r = Abs(n) % d;
    const qint64 m = r * 2 > d || (r * 2 == d && q % 2 == 1) ? q + 1 : q;
    return WithSign(n, m);
}

// VAT in pennies of an exact amount n / d pennies: to hundredths of a penny halves to even,
// then to the penny halves away from zero.
qint64 VatPennies(qint64 n, qint64 d)
{
    return HalfAway(HalfEven(n * 100, d), 100);
}

struct TPennies
{
    qint64 Net, Vat;
};

// A rate in thousandths of a pound, whole units, VAT in tenths of a per cent.
TPennies Reference(qint64 ARateThousandths, qint64 AUnits, qint64 AVatTenths, bool AGross)
{
    const qint64 charge = HalfAway(ARateThousandths * AUnits, 10);
    if (AGross) {
        const qint64 vat = VatPennies(charge * AVatTenths, 1000 + AVatTenths);
        return {charge - vat, vat};
    }
    return {charge, VatPennies(charge * AVatTenths, 1000)};
}

Currency Pennies(qint64 APennies)
{
    return Currency::FromRaw(APennies * (Currency::Scale / 100));
}

} // namespace

TEST(MoneyRoundingTest, TotalsRoundToThePennyHalvesAwayFromZero)
{
    const struct
    {
        const char* Value;
        const char* Rounded;
    } cases[] = {
        {"2.675", "2.68"},    {"-2.675", "-2.68"}, {"0.465", "0.47"}, {"1.005", "1.01"},
        {"0.005", "0.01"},    {"-0.005", "-0.01"}, {"0.0049", "0"},   {"-0.0049", "0"},
        {"12.3449", "12.34"}, {"99.995", "100"},   {"0", "0"},        {"922337203685477.5", "922337203685477.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundToPennies(C(c.Value)).Raw(), C(c.Rounded).Raw()) << c.Value;
    EXPECT_EQ(RoundToPennies(C("0.155") * Currency(3)).Raw(), C("0.47").Raw());
}

TEST(MoneyRoundingTest, RateValuesReadExactlyToFourPlaces)
{
    const struct
    {
        const char* Text;
        qint64 Raw;
    } cases[] = {
        {"19.99", 199900},  {"0.155", 1550},    {"-10", -100000},   {"2.675", 26750}, {"45", 450000},
        {"1.23456", 12346}, {"1.23445", 12344}, {"1.23455", 12346}, {"0.0001", 1},    {"-1", -10000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadRateValue(QString::fromLatin1(c.Text)).Raw(), c.Raw) << c.Text;
    for (const char* bad : {"", "abc", "1x", "+5", "1.2.3", "1e3", " 5"})
        EXPECT_THROW(ReadRateValue(QString::fromLatin1(bad)), EConvertError) << bad;
}

TEST(MoneyRoundingTest, VatFollowsTheVatCalculatorsRule)
{
    const struct
    {
        const char* Name;
        const char* Amount;
        const char* Percent;
        bool Gross;
        const char* Vat;
    } cases[] = {
        // 1.00496 is 1.0050 at four places, so 1.01; straight to pennies it would be 1.00.
        {"four places first", "5.0248", "20", false, "1.01"},
        {"four places first, credit", "-5.0248", "20", false, "-1.01"},
        {"0 %", "123.45", "0", false, "0"},
        {"5 %, a half penny", "0.30", "5", false, "0.02"},
        {"5 %, credit", "-0.30", "5", false, "-0.02"},
        {"17.5 %, a half penny", "0.20", "17.5", false, "0.04"},
        {"17.5 %", "135", "17.5", false, "23.63"},
        {"17.5 %, credit", "-135", "17.5", false, "-23.63"},
        {"20 %", "135", "20", false, "27"},
        {"20 %, credit", "-0.03", "20", false, "-0.01"},
        {"gross 20 %", "120", "20", true, "20"},
        {"gross 17.5 %", "117.5", "17.5", true, "17.5"},
        {"gross 5 %", "1.05", "5", true, "0.05"},
        {"gross 0 %", "10", "0", true, "0"},
        {"gross 20 %, credit", "-1", "20", true, "-0.17"},
        {"gross 17.5 %, a third", "10", "17.5", true, "1.49"},
    };
    for (const auto& c : cases) {
        const Currency vat = c.Gross ? VatInGross(C(c.Amount), C(c.Percent)) : VatOnNet(C(c.Amount), C(c.Percent));
        EXPECT_EQ(vat.Raw(), C(c.Vat).Raw()) << c.Name;
    }
}

TEST(MoneyRoundingTest, PercentagesOfAChargeRoundToThePenny)
{
    EXPECT_EQ(PercentToPennies(C("135"), C("10")).Raw(), C("13.5").Raw());
    EXPECT_EQ(PercentToPennies(C("0.15"), C("10"), 3).Raw(), C("0.05").Raw());     // 0.045
    EXPECT_EQ(PercentToPennies(C("135"), C("-10.1234")).Raw(), C("-13.67").Raw()); // -13.66659
    EXPECT_EQ(PercentToPennies(C("-0.05"), C("10")).Raw(), C("-0.01").Raw());      // -0.005
}

// Generated rates of three places times whole units, net and gross, at the VAT rates in use,
// against the integer reference above: not a penny apart.
TEST(MoneyRoundingTest, GeneratedRateUnitAndVatCasesMatchTheExactReference)
{
    const qint64 vatTenths[] = {0, 50, 175, 200};
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    auto next = [&seed](std::uint64_t ABound) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return qint64((seed >> 33) % ABound);
    };
    int failures = 0;
    for (int i = 0; i < 200000; ++i) {
        // Mostly small rates, where the half pennies are; a few large ones and credits.
        qint64 rate = i % 10 == 0 ? next(100000000) : next(100000);
        if (i % 7 == 0)
            rate = -rate;
        const qint64 units = 1 + next(60);
        const qint64 vat = vatTenths[next(4)];
        const bool gross = next(2) == 1;
        const TPennies expected = Reference(rate, units, vat, gross);
        const TLineMoney line =
            SplitCharge(Currency::FromRaw(rate * 10) * Currency(units), gross, Currency::FromRaw(vat * 1000), true);
        if ((line.Net != Pennies(expected.Net) || line.Vat != Pennies(expected.Vat)) && ++failures <= 10)
            ADD_FAILURE() << "rate " << rate << "/1000 x " << units << (gross ? " gross" : " net") << " at " << vat
                          << "/10 %: " << line.Net.ToString().toStdString() << " + "
                          << line.Vat.ToString().toStdString() << ", not " << expected.Net << "p + " << expected.Vat
                          << "p";
    }
    EXPECT_EQ(failures, 0);
}

TEST(MoneyRoundingTest, WithoutVatTheChargeIsTheNet)
{
    const TLineMoney net = SplitCharge(C("10.005"), false, C("20"), false);
    EXPECT_EQ(net.Net.Raw(), C("10.01").Raw());
    EXPECT_EQ(net.Vat.Raw(), 0);
    const TLineMoney gross = SplitCharge(C("12"), true, C("20"), false);
    EXPECT_EQ(gross.Net.Raw(), C("12").Raw());
    EXPECT_EQ(gross.Vat.Raw(), 0);
}

TEST(MoneyRoundingTest, QuotientsRoundToThePennyOnTheExactValue)
{
    const struct
    {
        const char *Dividend, *Divisor, *Expected;
    } cases[] = {
        {"0.05", "2", "0.03"}, // 0.025
        {"-0.05", "2", "-0.03"},   {"0.05", "-2", "-0.03"}, {"100", "3", "33.33"},
        {"200", "3", "66.67"},     {"0.0001", "1", "0"},    {"0.005", "1", "0.01"},
        {"10.01", "0.5", "20.02"}, {"1", "3.0001", "0.33"}, {"922337203685477.58", "1", "922337203685477.58"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuotientToPennies(C(c.Dividend), C(c.Divisor)).Raw(), C(c.Expected).Raw())
            << c.Dividend << " / " << c.Divisor;
    EXPECT_THROW(QuotientToPennies(C("1"), Currency(0)), EZeroDivide);
}

// A charge of four places shared pro rata over whole days, against the integer reference: the
// share to the penny halves away from zero, not a penny apart.
TEST(MoneyRoundingTest, GeneratedProRataSharesMatchTheExactReference)
{
    std::uint64_t seed = 0x2545F4914F6CDD1Dull;
    auto next = [&seed](std::uint64_t ABound) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return qint64((seed >> 33) % ABound);
    };
    int failures = 0;
    for (int i = 0; i < 200000; ++i) {
        qint64 raw = i % 10 == 0 ? next(10000000000ll) : next(10000000); // in 1/10000
        if (i % 3 == 0)
            raw = raw / 400 * 400 + 200; // a quarter of it ends in half a penny
        if (i % 7 == 0)
            raw = -raw;
        const qint64 days = 1 + next(90);
        const qint64 upTo = next(days + 1);
        const qint64 expected = HalfAway(raw * upTo, days * 100);
        const Currency share = QuotientToPennies(Currency::FromRaw(raw) * Currency(upTo), Currency(days));
        if (share != Pennies(expected) && ++failures <= 10)
            ADD_FAILURE() << raw << "/10000 x " << upTo << " / " << days << ": " << share.ToString().toStdString()
                          << ", not " << expected << "p";
    }
    EXPECT_EQ(failures, 0);
}

// The first step of the VAT rule on its own: four places, halves to even, before any penny.
TEST(MoneyRoundingTest, PercentagesToFourPlacesRoundHalvesToEven)
{
    const struct
    {
        const char *Base, *Percent, *Of, *InGross;
    } cases[] = {
        {"5.0248", "20", "1.005", "0.8375"},   // 1.00496
        {"30.03", "17.5", "5.2552", "4.4726"}, // 5.25525 to even
        {"0.0005", "50", "0.0002", "0.0002"},  // 0.00025 to even; 0.000166..
        {"0.0007", "50", "0.0004", "0.0002"},  // 0.00035 to even
        {"-0.0005", "50", "-0.0002", "-0.0002"}, {"100", "0", "0", "0"}, {"100", "100", "100", "50"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PercentOf(C(c.Base), C(c.Percent)).Raw(), C(c.Of).Raw()) << c.Base << " x " << c.Percent;
        EXPECT_EQ(PercentInGross(C(c.Base), C(c.Percent)).Raw(), C(c.InGross).Raw()) << c.Base << " in " << c.Percent;
    }
}

TEST(MoneyRoundingTest, GrossingUpRoundsToThePennyOnTheExactValue)
{
    const struct
    {
        const char *Net, *Percent, *Offset, *Expected;
    } cases[] = {
        {"10", "20", "0", "12"},
        {"-10", "20", "0", "-12"},
        {"0.0125", "20", "0", "0.02"}, // 0.015
        {"0.0375", "20", "0", "0.05"}, // 0.045
        {"-0.0375", "20", "0", "-0.05"},
        {"100", "20", "-108", "12"},         // a gross total of 108 on a net of 100
        {"100", "17.5", "-117.495", "0.01"}, // 0.005
        {"33.3333", "17.5", "0", "39.17"},   // 39.16666..
        {"1", "0", "0.004", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GrossUpToPennies(C(c.Net), C(c.Percent), C(c.Offset)).Raw(), C(c.Expected).Raw())
            << c.Net << " + " << c.Percent << " % + " << c.Offset;
}

// Litres of four places times a price per litre of four places: the exact product to the
// penny, halves away from zero, where a product of doubles lands either side of a half.
TEST(MoneyRoundingTest, AQuantityTimesAPriceRoundsToThePennyOnTheExactProduct)
{
    const struct
    {
        const char *Quantity, *Price, *Pennies;
    } cases[] = {
        {"33.3333", "1.4595", "48.65"},                                       // 48.64995135
        {"40", "1.2345", "49.38"},      {"0.5", "0.01", "0.01"},              // 0.005
        {"0.5", "0.0099", "0"},                                               // 0.00495
        {"1.5", "-0.01", "-0.02"},                                            // -0.015
        {"10.05", "1.15", "11.56"},                                           // 11.5575
        {"0", "1.4595", "0"},           {"999999.9999", "9.9999", "9999900"}, // 9999899.99900001
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProductToPennies(C(c.Quantity), C(c.Price)).Raw(), C(c.Pennies).Raw())
            << c.Quantity << " x " << c.Price;

    std::uint64_t seed = 0x2545F4914F6CDD1Dull;
    auto next = [&seed](std::uint64_t ABound) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return qint64((seed >> 33) % ABound);
    };
    int failures = 0;
    for (int i = 0; i < 100000; ++i) {
        const qint64 litres = next(2000000); // ten-thousandths, up to 200 l
        qint64 price = next(30000);          // ten-thousandths, up to 3.00 a litre
        if (i % 5 == 0)
            price = -price;
        // litres x price is in 1/10^8; a penny is 10^6 of those.
        const qint64 expected = HalfAway(litres * price, 1000000);
        const Currency got = ProductToPennies(Currency::FromRaw(litres), Currency::FromRaw(price));
        if (got != Pennies(expected) && ++failures <= 10)
            ADD_FAILURE() << litres << "/10000 l x " << price << "/10000: " << got.ToString().toStdString() << ", not "
                          << expected << "p";
    }
    EXPECT_EQ(failures, 0);
}
