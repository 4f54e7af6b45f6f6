/*
 * Pins how rate strings such as GF10 or 15%I:CDW are read, using tables of literal expectations.
 * One test puts each rate through the queries and checks that the two questions about dependency
 * are refused for a rate that is not dependent. The next gives three validators separate copies of
 * a text, because each call overwrites its argument. The last covers the patterns themselves and
 * amounts that are not numbers.
 */
#include "Pricing/uRateInterpreter.h"
#include "vcl/Exceptions.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <optional>

namespace {

// The queries of one rate string; a type or item of nullopt raises the dependent-rate error.
struct TRateCase
{
    const char* Rate;
    // In each row of the table exactly one of Fixed, Dependent and Unit is true.
    bool Gross, Fixed, FixedTotal, Dependent, Unit, Unlimited;
    // Set together with ItemRef or not at all: the loop tests only this one before it dereferences
    // both.
    std::optional<int> DependencyType;
    std::optional<const char*> ItemRef;
    const char* Value; // exact, to four places
};

// Each validator's verdict and the text it writes back.
struct TValidationCase
{
    const char* Rate;
    bool FullValid;
    const char* FullLeft;
    bool SimpleValid;
    const char* SimpleLeft;
    bool UnitsValid;
    const char* UnitsLeft;
};

} // namespace

TEST(RateInterpreterTest, QueriesReadEachKindOfRate)
{
    using std::nullopt;
    // A leading G or g marks gross, and F or f, alone or after it, fixed. The plain 0 is a fixed
    // total too, yet counts as a unit rate and not as fixed. After the percent sign, nothing or I:
    // gives type 0, T: gives 1 and P: gives 2; with nothing there the item is RENT. A missing
    // amount reads as 0, as in G or %I:CDW. U and GU both read as -1, but only U is unlimited.
    // 10.12345 becomes 10.1234 because the half goes to the even digit.
    const TRateCase cases[] = {
        {"10%", false, false, false, true, false, false, 0, "RENT", "10"},
        {"50%T:", false, false, false, true, false, false, 1, "", "50"},
        {"100%P:{a-b}", false, false, false, true, false, false, 2, "{a-b}", "100"},
        {"15%I:CDW", false, false, false, true, false, false, 0, "CDW", "15"},
        {"-10%", false, false, false, true, false, false, 0, "RENT", "-10"},
        {"%I:CDW", false, false, false, true, false, false, 0, "CDW", "0"},
        {"GF10", true, true, false, false, false, false, nullopt, nullopt, "10"},
        {"GFT10", true, true, true, false, false, false, nullopt, nullopt, "10"},
        {"GFT250", true, true, true, false, false, false, nullopt, nullopt, "250"},
        {"F10", false, true, false, false, false, false, nullopt, nullopt, "10"},
        {"F-20", false, true, false, false, false, false, nullopt, nullopt, "-20"},
        {"0", false, false, true, false, true, false, nullopt, nullopt, "0"},
        {"g10", true, false, false, false, true, false, nullopt, nullopt, "10"},
        {"G45.5", true, false, false, false, true, false, nullopt, nullopt, "45.5"},
        {"G", true, false, false, false, true, false, nullopt, nullopt, "0"},
        {"U", false, false, false, false, true, true, nullopt, nullopt, "-1"},
        {"GU", true, false, false, false, true, false, nullopt, nullopt, "-1"},
        {"19.99", false, false, false, false, true, false, nullopt, nullopt, "19.99"},
        {"10.12345%", false, false, false, true, false, false, 0, "RENT", "10.1234"},
        {"f30", false, true, false, false, false, false, nullopt, nullopt, "30"},
        {"g45", true, false, false, false, true, false, nullopt, nullopt, "45"},
        {"GF0.0001", true, true, false, false, false, false, nullopt, nullopt, "0.0001"},
        {"", false, false, false, false, true, false, nullopt, nullopt, "0"},
    };
    for (const TRateCase& c : cases) {
        const QString rate = QString::fromUtf8(c.Rate);
        SCOPED_TRACE(c.Rate);
        EXPECT_EQ(TRateInterpreter::IsGrossRate(rate), c.Gross);
        EXPECT_EQ(TRateInterpreter::IsFixedRate(rate), c.Fixed);
        EXPECT_EQ(TRateInterpreter::IsFixedTotal(rate), c.FixedTotal);
        EXPECT_EQ(TRateInterpreter::IsDependentRate(rate), c.Dependent);
        EXPECT_EQ(TRateInterpreter::IsUnitRate(rate), c.Unit);
        EXPECT_EQ(TRateInterpreter::IsUnlimited(rate), c.Unlimited);
        Currency expected;
        // Ends the test on a mistyped row, which would otherwise be compared with a value that was
        // never parsed.
        ASSERT_TRUE(Currency::TryParse(QString::fromUtf8(c.Value), expected));
        EXPECT_EQ(TRateInterpreter::GetRateValue(rate).Raw(), expected.Raw());
        if (c.DependencyType) {
            EXPECT_EQ(TRateInterpreter::GetDependencyType(rate), *c.DependencyType);
            EXPECT_EQ(TRateInterpreter::GetDependentItemRef(rate), QString::fromUtf8(*c.ItemRef));
        } else {
            // Both queries must raise, so each gets its own try; an exception of an unrelated type
            // passes the handler and fails the test.
            for (int query = 0; query < 2; ++query) {
                try {
                    if (query == 0)
                        TRateInterpreter::GetDependencyType(rate);
                    else
                        TRateInterpreter::GetDependentItemRef(rate);
                    ADD_FAILURE() << "a rate that is not dependent answered query " << query;
                } catch (const ERateInterpreter& e) {
                    EXPECT_EQ(e.Message(), QStringLiteral("Rate Value String is not a Dependent Rate"));
                }
            }
        }
    }
}

TEST(RateInterpreterTest, ValidatorsAnswerAndWriteBackTheLeftmostMatch)
{
    // A text is valid here just when it is not empty and comes back unchanged. Otherwise the first
    // stretch that fits is left, so the units check turns GF10 into F10 but GFT10 into 10, and the
    // full check leaves nothing of U. Digits past the fourth place are cut, not rounded: 12.34567
    // leaves 12.3456. A small g is dropped, although the queries read g10 as gross.
    const TValidationCase cases[] = {
        {"10%", true, "10%", false, "10", false, "10"},
        {"50%T:", true, "50%T:", false, "50", false, "50"},
        {"100%P:{a-b}", true, "100%P:{a-b}", false, "100", false, "100"},
        {"15%I:C_D-W", true, "15%I:C_D-W", false, "15", false, "15"},
        {"10%I:", false, "10%", false, "10", false, "10"},
        {"10%X", false, "10%", false, "10", false, "10"},
        {"GF10", true, "GF10", false, "10", false, "F10"},
        {"GFT10", true, "GFT10", false, "10", false, "10"},
        {"F-20", true, "F-20", false, "20", false, "20"},
        {"g10", false, "10", false, "10", false, "10"},
        {"x10", false, "10", false, "10", false, "10"},
        {"12.34567", false, "12.3456", false, "12.3456", false, "12"},
        {"1.23456", false, "1.2345", false, "1.2345", false, "1"},
        {"-5", true, "-5", false, "5", false, "5"},
        {"G45.5", true, "G45.5", true, "G45.5", false, "45"},
        {"12.5", true, "12.5", true, "12.5", false, "12"},
        {"F12", true, "F12", false, "12", true, "F12"},
        {"U", false, "", false, "", true, "U"},
        {"GU", false, "", false, "", false, "U"},
        {"", false, "", false, "", false, ""},
    };
    TRateInterpreter interpreter;
    for (const TValidationCase& c : cases) {
        SCOPED_TRACE(c.Rate);
        QString full = QString::fromUtf8(c.Rate), simple = full, units = full;
        EXPECT_EQ(interpreter.IsValidRate(full), c.FullValid);
        EXPECT_EQ(full, QString::fromUtf8(c.FullLeft));
        EXPECT_EQ(interpreter.IsValidSimpleRate(simple), c.SimpleValid);
        EXPECT_EQ(simple, QString::fromUtf8(c.SimpleLeft));
        EXPECT_EQ(interpreter.IsValidUnits(units), c.UnitsValid);
        EXPECT_EQ(units, QString::fromUtf8(c.UnitsLeft));
    }
}

TEST(RateInterpreterTest, PatternsCompileAndAMalformedAmountRaisesTheConversionError)
{
    for (const QString& pattern :
         {TRateInterpreter::FullRatePattern, TRateInterpreter::SimpleRatePattern, TRateInterpreter::UnitsPattern}) {
        // A pattern with a syntax error does not throw when constructed, it just matches nothing,
        // so its validity has to be asked for.
        const QRegularExpression re(pattern);
        EXPECT_TRUE(re.isValid()) << re.errorString().toStdString();
    }
    // An absent amount reads as 0 in the first table, but a letter inside the amount or in its
    // place raises.
    EXPECT_THROW(TRateInterpreter::GetRateValue(QStringLiteral("1x%")), EConvertError);
    EXPECT_THROW(TRateInterpreter::GetRateValue(QStringLiteral("FTx")), EConvertError);
}
