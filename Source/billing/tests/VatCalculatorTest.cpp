/*
 * Checks the VAT calculator in two ways: tables of worked examples, and 20000 generated items
 * compared with an integer calculation. Items are added as net or gross, the calculator totals
 * them, and one item, the adjust item, absorbs the pennies by which separately rounded items
 * differ from the rounded total. Most of the table is about which item holds that role as items
 * and overrides come and go. Further tests cover refused input, the accepted percents and
 * clearing.
 */
#include "Source/billing/uVatCalculator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

// Expected state of one item, found by the order in which the items were added.
struct TItemExpect
{
    int Index;
    bool Adjust;
    double VatTotal;
};

struct TCalcCase
{
    const char* Case;
    std::function<void(TVatCalculator&)> Fill;
    double Net;
    double Vat;
    double Gross;
    // True when no net item that carries VAT is in the set; zero-rated net items do not count, and
    // an empty set gives true.
    bool AllGross;
    std::vector<TItemExpect> Items;
};

} // namespace

TEST(VatCalculatorTest, RoundValueIsMoneyRoundingOnTheFourDecimalAmount)
{
    TVatCalculator calc;
    const struct
    {
        double In;
        // Currency keeps four decimals, so 1.005, which a double holds as slightly less, becomes
        // exactly 1.0050 before it is rounded to 1.01. Halves go away from zero, hence -0.005
        // gives -0.01.
        double Out;
    } cases[] = {{2.675, 2.68}, {1.005, 1.01}, {0.005, 0.01}, {-0.005, -0.01}, {0.00475, 0.0}, {14.8936, 14.89}};
    for (const auto& c : cases)
        EXPECT_EQ(calc.RoundValue(Currency(c.In)), Currency(c.Out)) << c.In;
}

TEST(VatCalculatorTest, TotalsAndTheAdjustItem)
{
    const TCalcCase cases[] = {
        {"one net item 3 x 10.01 at 17.5",
         [](TVatCalculator& c) { c.AddNetItem("RENT", 17.5, 3, 10.01); },
         30.03,
         5.26,
         35.29,
         false,
         {{0, true, 5.26}}},
        {"two net items of 0.05: no difference",
         [](TVatCalculator& c) {
             // Each item has VAT of 0.00875, shown as 0.01. Together they make 0.02, and the total
             // of 0.0175 rounds to 0.02 as well, so nothing is left to adjust.
             c.AddNetItem("A", 17.5, 1, 0.05);
             c.AddNetItem("B", 17.5, 1, 0.05);
         },
         0.10,
         0.02,
         0.12,
         false,
         {{0, true, 0.01}, {1, false, 0.01}}},
        {"two net items of 0.03: the adjust item carries -0.01",
         [](TVatCalculator& c) {
             // Each item has VAT of 0.00525, shown as 0.01, which adds up to 0.02. The total of
             // 0.0105 rounds to 0.01, so the first item gives up a penny and shows 0.00.
             c.AddNetItem("A", 17.5, 1, 0.03);
             c.AddNetItem("B", 17.5, 1, 0.03);
         },
         0.06,
         0.01,
         0.07,
         false,
         {{0, true, 0.0}, {1, false, 0.01}}},
        {"one gross item of 100.00",
         [](TVatCalculator& c) { c.AddGrossItem("FUEL", 17.5, 100.00); },
         85.11,
         14.89,
         100.00,
         true,
         {{0, true, 14.89}}},
        {"a net item takes the role from a gross item",
         [](TVatCalculator& c) {
             // The gross item contains 100 x 17.5 / 117.5 = 14.89 of VAT and the net item adds
             // 1.75, making 16.64. The gross item was added first but loses the role to the net
             // one.
             c.AddGrossItem("FUEL", 17.5, 100.00);
             c.AddNetItem("RENT", 17.5, 1, 10.00);
         },
         95.11,
         16.64,
         111.75,
         false,
         {{0, false, 14.89}, {1, true, 1.75}}},
        {"a zero-rated net item keeps the set all gross",
         [](TVatCalculator& c) {
             // 2 x 5.005 is 10.01 net without VAT, added to 85.11 from the gross item. The item at
             // 0% cannot take the adjust role, although it is a net item and came first.
             c.AddNetItem("INS", 0, 2, 5.005);
             c.AddGrossItem("FUEL", 17.5, 100.00);
         },
         95.12,
         14.89,
         110.01,
         true,
         {{0, false, 0.0}, {1, true, 14.89}}},
        {"percent -1 on add uses the default rate",
         [](TVatCalculator& c) { c.AddNetItem("RENT", -1, 1, 100); },
         100,
         17.5,
         117.5,
         false,
         {{0, true, 17.5}}},
        {"a changed default rate",
         [](TVatCalculator& c) {
             // The new default applies to the item added with -1, so 100 carries 20 and not 17.5.
             c.DefaultRatePercent = 20;
             c.AddNetItem("RENT", -1, 1, 100);
         },
         100,
         20,
         120,
         false,
         {{0, true, 20}}},
        {"fixed gross total 50.004",
         [](TVatCalculator& c) {
             // The fixed total is rounded to 50.00 and the VAT becomes what is left over the net:
             // 50 - 40 = 10, where 17.5% would have given 7.
             c.AddNetItem("RENT", 17.5, 1, 40);
             c.SetFixedGrossTotal(50.004);
             c.UseFixedGrossTotal = true;
         },
         40,
         10,
         50,
         false,
         {{0, true, 10}}},
        {"overriding the only qualifying item gives the role back to it",
         [](TVatCalculator& c) {
             // An overridden item normally gives up the role, but the other item is at 0% and
             // cannot hold it, so it returns to the first.
             c.AddNetItem("RENT", 17.5, 1, 10);
             c.AddNetItem("FREE", 0, 1, 5);
             c.GetItem(0)->SetOverrideVat(1.23);
             c.GetItem(0)->SetVatOverride(true);
         },
         15,
         1.23,
         16.23,
         false,
         {{0, true, 1.23}, {1, false, 0}}},
        {"overriding the adjust item moves the role to the next net item",
         [](TVatCalculator& c) {
             // B takes over with its own VAT of 0.00525, shown as 0.01. Added to the overridden 2
             // this makes 2.01.
             c.AddNetItem("A", 17.5, 1, 10);
             c.AddNetItem("B", 17.5, 1, 0.03);
             c.GetItem(0)->SetOverrideVat(2);
             c.GetItem(0)->SetVatOverride(true);
         },
         10.03,
         2.01,
         12.04,
         false,
         {{0, false, 2}, {1, true, 0.01}}},
        {"removing an override restores the item's percent",
         [](TVatCalculator& c) {
             // After the override is withdrawn the VAT is 20% of 10 again: neither the typed 5 nor
             // the default rate remains.
             c.AddNetItem("A", 20, 1, 10);
             c.GetItem(0)->SetOverrideVat(5);
             c.GetItem(0)->SetVatOverride(true);
             c.GetItem(0)->SetVatOverride(false);
         },
         10,
         2,
         12,
         false,
         {{0, true, 2}}},
        {"no items", [](TVatCalculator&) {}, 0, 0, 0, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TVatCalculator calc;
        c.Fill(calc);
        EXPECT_EQ(calc.GetTotalNet(), Currency(c.Net));
        EXPECT_EQ(calc.GetTotalVat(), Currency(c.Vat));
        EXPECT_EQ(calc.GetTotalGross(), Currency(c.Gross));
        EXPECT_EQ(calc.IsAllGross(), c.AllGross);
        Currency itemVat;
        for (const auto& e : c.Items) {
            EXPECT_EQ(calc.GetItem(e.Index)->IsAdjustItem(), e.Adjust) << e.Index;
            EXPECT_EQ(calc.GetItem(e.Index)->GetVatTotal(), Currency(e.VatTotal)) << e.Index;
            // The items' VAT must add up to the total to the penny. The sum is complete because
            // each case lists every item it adds.
            itemVat += calc.GetItem(e.Index)->GetVatTotal();
        }
        if (!c.Items.empty())
            EXPECT_EQ(itemVat, calc.GetTotalVat());
    }
}

TEST(VatCalculatorTest, FailuresLeaveTheCalculatorUnchanged)
{
    const struct
    {
        const char* Case;
        std::function<void(TVatCalculator&)> Act;
        // An error in the rate is wrapped by the item being created, which is why the adds carry
        // two prefixes and the later setters one or none. Among negative percents just -1 is
        // accepted.
        const char* Message;
    } cases[] = {
        {"negative quantity", [](TVatCalculator& c) { c.AddNetItem("A", 17.5, -1, 10); },
         "Unable to create VatItem: ItemQty cannot be a negative value"},
        {"percent above 100", [](TVatCalculator& c) { c.AddNetItem("A", 100.5, 1, 10); },
         "Unable to create VatItem: Unable to create VatRate: VatRatePercent must be between 0% and 100%"},
        {"percent below -1", [](TVatCalculator& c) { c.AddGrossItem("A", -2, 10); },
         "Unable to create VatItem: Unable to create VatRate: VatRatePercent must be between 0% and 100%"},
        {"percent just below 0", [](TVatCalculator& c) { c.AddNetItem("A", -0.5, 1, 10); },
         "Unable to create VatItem: Unable to create VatRate: VatRatePercent must be between 0% and 100%"},
        {"gross percent just below 0", [](TVatCalculator& c) { c.AddGrossItem("A", -0.01, 10); },
         "Unable to create VatItem: Unable to create VatRate: VatRatePercent must be between 0% and 100%"},
        {"missing net percent", [](TVatCalculator& c) { c.AddNetItem("A", TVatCalculator::MissingPercent, 1, 10); },
         "Unable to create VatItem: Unable to create VatRate: VatRatePercent must be between 0% and 100%"},
        {"missing gross percent", [](TVatCalculator& c) { c.AddGrossItem("A", TVatCalculator::MissingPercent, 10); },
         "Unable to create VatItem: Unable to create VatRate: VatRatePercent must be between 0% and 100%"},
        {"percent below 0 set later", [](TVatCalculator& c) { c.GetItem(0)->SetRatePercent(-0.5); },
         "Unable to create VatRate: VatRatePercent must be between 0% and 100%"},
        {"override on a gross item", [](TVatCalculator& c) { c.GetItem(0)->SetVatOverride(true); },
         "Cannot override vat amount on a gross amount."},
        {"negative quantity set later", [](TVatCalculator& c) { c.GetItem(0)->SetQuantity(-0.5); },
         "ItemQty cannot be a negative value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TVatCalculator calc;
        // Each case starts with one gross item that holds the adjust role, so a change left behind
        // by a failed call would show in the counts, the role or the total below.
        calc.AddGrossItem("FUEL", 17.5, 100.00);
        try {
            c.Act(calc);
            ADD_FAILURE() << "no exception";
        } catch (const EVatCalculatorException& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
        }
        EXPECT_EQ(calc.GetItemCount(), 1);
        // A refused add must not leave an empty rate group behind.
        EXPECT_EQ(calc.GetRateCount(), 1);
        EXPECT_TRUE(calc.GetItem(0)->IsAdjustItem());
        EXPECT_EQ(calc.GetTotalGross(), Currency(100));
    }
    EXPECT_THROW(TVatItem(nullptr), EVatCalculatorException);
    EXPECT_THROW(TVatCalculatorRate(nullptr, 10), EVatCalculatorException);
}

TEST(VatCalculatorTest, PercentsFromZeroToAHundredAndTheTypedGroupAreAccepted)
{
    // Both ends of the range are valid. The percent is set on an existing item, so the change from
    // one rate to another is covered too.
    for (double percent : {0.0, 5.0, 17.5, 20.0, 100.0, -1.0}) {
        TVatCalculator calc;
        EXPECT_NO_THROW(calc.AddNetItem("A", 10, 1, 10)) << percent;
        EXPECT_NO_THROW(calc.GetItem(0)->SetRatePercent(percent)) << percent;
        // -1 reads back as -1 and is not replaced by the default rate.
        EXPECT_EQ(calc.GetItem(0)->GetRatePercent(), Currency(percent));
    }
}

TEST(VatCalculatorTest, ClearForgetsItemsGroupsAndTheAdjustItem)
{
    TVatCalculator calc;
    calc.AddGrossItem("FUEL", 17.5, 10);
    ASSERT_EQ(calc.GetAdjustGrossItem(), calc.GetItem(0));
    calc.Clear();
    EXPECT_EQ(calc.GetItemCount(), 0);
    EXPECT_EQ(calc.GetRateCount(), 0);
    EXPECT_FALSE(calc.GetHasAdjustItem());
    // The pointer must be reset together with the items, or it would still refer to one that has
    // been removed.
    EXPECT_EQ(calc.GetAdjustGrossItem(), nullptr);
    // The adjust item's own gross feeds the all-gross total: the totals still come back.
    calc.AddNetItem("TINY", 17.5, 1, 0.001);
    // Net and VAT of 0.001 each round to 0.00, so the total is 0.
    calc.GetItem(0)->SetOverrideVat(0.001);
    calc.GetItem(0)->SetVatOverride(true);
    EXPECT_TRUE(calc.GetItem(0)->IsAdjustItem());
    // The one item is a net item, yet with such small amounts the set counts as all gross.
    EXPECT_TRUE(calc.IsAllGross());
    EXPECT_EQ(calc.GetTotalGross(), Currency(0));
}

namespace {

// Reference of the test: integers only.
qint64 HalfAway(qint64 n, qint64 d)
{
    // Adds half the divisor before an integer division, which cuts towards zero: 250 / 100 becomes
    // 600 / 200 = 3. Negative values are mirrored, so -250 gives -3. d must be positive.
    return n < 0 ? -((-n * 2 + d) / (2 * d)) : (n * 2 + d) / (2 * d);
}
qint64 HalfEven(qint64 n, qint64 d)
{
    const qint64 m = n < 0 ? -n : n, q = m / d, r = m % d;
    // Rounds up above the half, and at exactly the half just when the quotient is odd: 250 / 100
    // stays 2, while 350 / 100 becomes 4.
    const qint64 rounded = r * 2 > d || (r * 2 == d && q % 2 == 1) ? q + 1 : q;
    return n < 0 ? -rounded : rounded;
}

} // namespace

// One net item (a price of four places times a quantity) or one gross amount at the rates in
// use, charges and credits, against integer pennies: VAT to four places halves to even, then
// to the penny halves away from zero.
TEST(VatCalculatorTest, GeneratedItemsAtTheRatesInUseMatchTheIntegerReference)
{
    // Tenths of a percent, so 17.5% stays an integer, 175.
    const qint64 tenths[] = {0, 50, 175, 200};
    // The fixed seed gives the same items on each run, which makes a reported failure repeatable.
    std::uint64_t seed = 0x6A09E667F3BCC909ull;
    auto next = [&seed](std::uint64_t ABound) {
        // Unsigned overflow wraps by definition and is part of the generator. The result is taken
        // from the upper bits, as the low ones of such a generator repeat quickly.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return qint64((seed >> 33) % ABound);
    };
    int failures = 0;
    for (int i = 0; i < 20000; ++i) {
        const qint64 pct = tenths[next(4)];
        // Currency counts in ten-thousandths: 175 x 1000 is 175000, or 17.5.
        const Currency percent = Currency::FromRaw(pct * 1000);
        qint64 amount = next(2000000); // 1/10000 for a price, pennies for a gross
        // Every fourth item is a credit. Those numbers are even, so credits take the net branch
        // below.
        if (i % 4 == 0)
            amount = -amount;
        const qint64 quantity = 1 + next(5);
        TVatCalculator calc;
        qint64 net, vat;
        if (i % 2 == 0) {
            calc.AddNetItem(QStringLiteral("A"), percent, Currency(quantity), Currency::FromRaw(amount));
            // For 3 x 10.01 the raw amount 300300 becomes 3003 pennies. VAT is taken on that
            // rounded net: 3003 x 175 x 100 / 1000 = 52552.5, halved to even as 52552, then 526
            // pennies.
            net = HalfAway(amount * quantity, 100);
            vat = HalfAway(HalfEven(net * pct * 100, 1000), 100);
        } else {
            calc.AddGrossItem(QStringLiteral("A"), percent, Currency::FromRaw(amount * 100));
            // The gross already contains the VAT, so the divisor is 1000 + pct: 10000 pennies at
            // 17.5% give 148936, then 1489. The net is the remainder, so net and VAT always add up
            // to the gross.
            vat = HalfAway(HalfEven(amount * pct * 100, 1000 + pct), 100);
            net = amount - vat;
        }
        // Multiplying the totals by 100 brings them to pennies, where they can be compared
        // exactly.
        const Currency p(qint64(100));
        // The counter rises on each mismatch, but only the first ten are printed; the check after
        // the loop still sees them all.
        if ((calc.GetTotalNet() * p != Currency(net) || calc.GetTotalVat() * p != Currency(vat)
             || calc.GetTotalGross() * p != Currency(net + vat))
            && ++failures <= 10)
            ADD_FAILURE() << (i % 2 == 0 ? "net " : "gross ") << amount << " x " << quantity << " at " << pct
                          << "/10 %: " << calc.GetTotalNet().ToString().toStdString() << " + "
                          << calc.GetTotalVat().ToString().toStdString() << ", not " << net << "p + " << vat << "p";
    }
    EXPECT_EQ(failures, 0);
}
