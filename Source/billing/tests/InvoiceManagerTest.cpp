/*
 * Checks the static rules of TInvoiceManager: names and groups of invoice types, the SQL filters
 * over them, the choice of the number source and the trimming and prefixing of numbers. None of
 * these needs a database or an application, so the tests are plain tables of inputs and results.
 * The last test alone creates the manager object and frees it again.
 */
#include "Common/qmClasses.h"
#include "Source/billing/uInvoiceManager.h"

#include <gtest/gtest.h>

using M = TInvoiceManager;

TEST(InvoiceManagerTest, TypeNamesFromCodesAndTexts)
{
    // A code without a name gives an empty text, and so does a text that is not wholly a number,
    // such as x11.
    EXPECT_EQ(M::GetInvoiceTypeName(4), QString());
    EXPECT_EQ(M::GetInvoiceTypeName(99), QStringLiteral("Unconfirmed PB"));
    EXPECT_EQ(M::GetInvoiceTypeNameFromString(QStringLiteral("11")), QStringLiteral("Credit Note"));
    EXPECT_EQ(M::GetInvoiceTypeNameFromString(QStringLiteral("x11")), QString());
    EXPECT_EQ(M::GetInvoiceTypeNameFromString(QString()), QString());
    // The groups overlap: 17 is sundry and purchase at once, 12 is a credit note and a sales type.
    EXPECT_TRUE(M::IsSundryType(17) && M::IsPurchaseType(17) && !M::IsSalesType(17));
    EXPECT_TRUE(M::IsCreditNoteType(12) && M::IsSalesType(12));
    // Must agree with the ten codes listed in the postable filter below.
    EXPECT_EQ(M::GetPostableTypeCount(), 10);
    // For type 3 the second argument decides; type 10 takes payments even when it is false.
    EXPECT_FALSE(M::TakesPaymentsByInvoice(3, false));
    EXPECT_TRUE(M::TakesPaymentsByInvoice(3, true));
    EXPECT_TRUE(M::TakesPaymentsByInvoice(10, false));
}

TEST(InvoiceManagerTest, TypeFiltersAreTheExactConditions)
{
    EXPECT_EQ(M::GetPostableTypesFilter(),
              QStringLiteral("((\"Type\"=1) OR (\"Type\"=3) OR (\"Type\"=11) OR (\"Type\"=10) OR (\"Type\"=12) OR "
                             "(\"Type\"=15) OR (\"Type\"=16) OR (\"Type\"=17) OR (\"Type\"=18) OR (\"Type\"=14))"));
    // The filters are compared letter by letter, so even a changed blank, as before this last OR,
    // fails the test.
    EXPECT_EQ(M::GetInvoiceListTypesFilter(),
              QStringLiteral("((\"Type\"=1) OR (\"Type\"=3) OR (\"Type\"=11) OR (\"Type\"=10) OR (\"Type\"=12) OR "
                             "(\"Type\"=15) OR (\"Type\"=16) OR (\"Type\"=17) OR (\"Type\"=18) OR (\"Type\"=14)"
                             "OR (\"Type\"=1 AND \"InvoiceNo\" <> '' ))"));
    EXPECT_EQ(M::GetBookingInvoiceTypesFilter(),
              QStringLiteral("((\"Type\"=3) OR (\"Type\"=1) OR (\"Type\"=99) OR (\"Type\"=13))"));
}

TEST(InvoiceManagerTest, NumberSourceBySettingsAndType)
{
    // The rows show the precedence: a forced RA, then interim billing, then sundry or no invoice,
    // then sales. Each setting has its own meaning for empty: PB and sundry give no number, sales
    // falls back to R.
    const struct
    {
        const char* Case;
        std::optional<int> Type;
        bool ForceRA, InterimBilled;
        const char *PB, *Sund, *Sales, *Expected;
    } cases[] = {
        {"force RA wins", 1, true, true, "S", "S", "S", "R"},
        {"interim bill from PBInvType", 1, false, false, "S", "R", "R", "S"},
        {"interim billed sales invoice", 3, false, true, "S", "R", "R", "S"},
        {"empty PBInvType gives no number", 1, false, false, "", "S", "S", ""},
        {"no invoice uses the sundry source", std::nullopt, false, false, "R", "S", "R", "S"},
        {"sundry type", 12, false, false, "R", "S", "R", "S"},
        {"empty sundry source gives no number", 10, false, false, "R", "", "S", ""},
        {"sales invoice", 3, false, false, "R", "R", "S", "S"},
        {"empty sales source means R", 3, false, false, "S", "S", "", "R"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(M::GetNumberSource(c.Type, c.ForceRA, c.InterimBilled, QString::fromLatin1(c.PB),
                                     QString::fromLatin1(c.Sund), QString::fromLatin1(c.Sales)),
                  QString::fromLatin1(c.Expected))
            << c.Case;
}

TEST(InvoiceManagerTest, SitePrefixRuleAndSuffixTrim)
{
    // A number that starts with a digit, the site or the configured prefix stays as it is.
    // Otherwise its first letter gives way to the site: X123 on site 07 becomes 07123.
    const struct
    {
        const char *Number, *Site, *Prefix, *Expected;
    } prefixes[] = {
        {"123", "07", "R", "123"},    {"AB12", "AB", "", "AB12"}, {"R123", "07", "R", "R123"},
        {"X123", "07", "R", "07123"}, {"", "07", "R", ""},        {"A1234", "07", "", "071234"},
    };
    for (const auto& c : prefixes)
        EXPECT_EQ(M::ApplySitePrefixRule(QString::fromLatin1(c.Number), QString::fromLatin1(c.Site),
                                         QString::fromLatin1(c.Prefix)),
                  QString::fromLatin1(c.Expected))
            << c.Number;
    // Characters are dropped from the end until a digit is met, so 12/A gives 12 and ABC gives
    // nothing.
    const struct
    {
        const char *Number, *Expected;
    } trims[] = {{"12/A", "12"}, {"ABC", ""}, {"INV123A", "INV123"}, {"123", "123"}, {"", ""}};
    for (const auto& c : trims)
        EXPECT_EQ(M::TrimInvoiceNoSuffix(QString::fromLatin1(c.Number)), QString::fromLatin1(c.Expected)) << c.Number;
}

TEST(InvoiceManagerTest, OneManagerPerProcess)
{
    // An earlier test in the same process may have left an instance behind.
    FreeSingletonManager();
    M::GetInstance();
    try {
        TInvoiceManager second;
        ADD_FAILURE() << "no exception";
    } catch (const EInvoiceManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for TInvoiceManager"));
    }
    // Leaves no instance to the tests that follow.
    FreeSingletonManager();
}
