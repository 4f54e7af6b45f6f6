/*
 * Checks the arithmetic that turns a list of payment rows into paid amounts and balances, without
 * a server. Rows builds an in-memory table from short text rows, TPaymentTotals::Of reads it
 * together with the amounts owed, and Money parses the expected figures. Amounts travel as text
 * into Currency, so no binary rounding enters through the test itself. The later tests cover exact
 * pence, the tolerance of the outstanding balance and the table's cursor.
 */
#include "Source/billing/uPaymentTotals.h"

#include "Common/uMemTableDefinition.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One payment row as text. The last two members default to empty, meaning not deferred and in no
// item category, so most cases need just three values.
struct TRow
{
    const char* Type;
    const char* Status;
    const char* Amount;
    const char* Deferred = "";
    const char* Category = "";
};

// Rows shaped as the booking's payments query and the payments window's list.
std::unique_ptr<TkbmMemTable> Rows(const QList<TRow>& ARows)
{
    // The manager is local and gone when the function returns, while the table lives on in the
    // unique_ptr handed to the caller.
    TMemTableManager tables;
    std::unique_ptr<TkbmMemTable> t(tables.NewMemTable(false));
    tables.AddFieldDef(t.get(), QStringLiteral("Type"), 10, ftString);
    tables.AddFieldDef(t.get(), QStringLiteral("Status"), 10, ftString);
    tables.AddFieldDef(t.get(), QStringLiteral("Payment"), 0, ftCurrency);
    tables.AddFieldDef(t.get(), QStringLiteral("deferred"), 1, ftString);
    tables.AddFieldDef(t.get(), QStringLiteral("ITEM_CATEGORY_ID"), 40, ftString);
    t->Open();
    for (const TRow& r : ARows) {
        Currency amount;
        // EXPECT is used because an ASSERT cannot return from a function with a result. A bad
        // amount is reported and the row is still added.
        EXPECT_TRUE(Currency::TryParse(QString::fromLatin1(r.Amount), amount)) << r.Amount;
        t->Append();
        t->FieldByName(QStringLiteral("Type"))->SetAsString(QString::fromLatin1(r.Type));
        t->FieldByName(QStringLiteral("Status"))->SetAsString(QString::fromLatin1(r.Status));
        t->FieldByName(QStringLiteral("Payment"))->SetAsCurrency(amount);
        t->FieldByName(QStringLiteral("deferred"))->SetAsString(QString::fromLatin1(r.Deferred));
        t->FieldByName(QStringLiteral("ITEM_CATEGORY_ID"))->SetAsString(QString::fromLatin1(r.Category));
        t->Post();
    }
    return t;
}

// Parses an expected amount the same way as the row amounts, so both sides of a comparison are
// exact.
Currency Money(const char* AText)
{
    Currency c;
    EXPECT_TRUE(Currency::TryParse(QString::fromLatin1(AText), c)) << AText;
    return c;
}

TEST(PaymentTotalsTest, EachKindOfRowCountsOnceAgainstWhatIsOwed)
{
    struct TCase
    {
        const char* Name;
        QList<TRow> Rows;
        // Turns the sign of refunds round: a stored -30 lowers the rental paid in normal mode but
        // counts as 30 paid in refunds mode, leaving 216 - 30 = 186.
        bool RefundsMode;
        // Owed: 216.00 rental, 100.00 deposit, 12.00 insurance.
        const char *RentalPaid, *DepositPaid, *InsurancePaid, *RentalBalance, *DepositBalance, *TotalBalance;
    };
    // A returned held deposit has no opposite row, so its status alone must take it out of the
    // total. A refunded banked deposit has a RefDep row of -200 beside its 200, and the pair must
    // come to nothing. In the recharge case a payment of 50 remains, giving a rental balance of
    // 216 - 50 = 166.
    const QList<TCase> cases = {
        {"nothing paid", {}, false, "0", "0", "0", "216", "100", "328"},
        {"a payment", {{"Payment", "", "72"}}, false, "72", "0", "0", "144", "100", "256"},
        {"a payment and its refund (stored negative)",
         {{"Payment", "", "100"}, {"Refund", "", "-30"}},
         false,
         "70",
         "0",
         "0",
         "146",
         "100",
         "258"},
        {"a refund against a credit note counts as paid",
         {{"Refund", "", "-30"}},
         true,
         "30",
         "0",
         "0",
         "186",
         "100",
         "298"},
        {"a banked deposit", {{"Deposit", "", "100"}}, false, "0", "100", "0", "216", "0", "228"},
        {"a held deposit", {{"Deposit", "HELD", "100"}}, false, "0", "100", "0", "216", "0", "228"},
        {"a held deposit given back", {{"Deposit", "Returned", "100"}}, false, "0", "0", "0", "216", "100", "328"},
        {"given back, in capitals", {{"Deposit", "RETURNED", "100"}}, false, "0", "0", "0", "216", "100", "328"},
        {"a banked deposit refunded",
         {{"Deposit", "REFUNDED", "200"}, {"RefDep", "", "-200"}},
         false,
         "0",
         "0",
         "0",
         "216",
         "100",
         "328"},
        {"a part refund recharged as a payment",
         {{"Deposit", "REFUNDED", "200"}, {"RefDep", "", "-200"}, {"Payment", "", "50"}},
         false,
         "50",
         "0",
         "0",
         "166",
         "100",
         "278"},
        {"a deferred payment is not taken yet",
         {{"Payment", "", "40", "*"}, {"DEFERRED", "", "40"}},
         false,
         "0",
         "0",
         "0",
         "216",
         "100",
         "328"},
        {"an insurance payment is rental money too",
         {{"Payment", "", "12", "", "INS"}, {"Payment", "", "216"}},
         false,
         "228",
         "0",
         "12",
         "-12",
         "100",
         "100"},
        {"everything paid",
         {{"Payment", "", "216"}, {"Payment", "", "12", "", "INS"}, {"Deposit", "", "100"}},
         false,
         "228",
         "100",
         "12",
         "-12",
         "0",
         "0"},
        {"over-paid", {{"Payment", "", "400"}}, false, "400", "0", "0", "-184", "100", "-72"},
        {"types by their exact word",
         {{"payment", "", "50"}, {"deposit", "", "50"}},
         false,
         "0",
         "0",
         "0",
         "216",
         "100",
         "328"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto rows = Rows(c.Rows);
        const TPaymentTotals t = TPaymentTotals::Of(rows.get(), {Currency(216), Currency(100), Currency(12)},
                                                    c.RefundsMode, QStringLiteral("INS"));
        EXPECT_EQ(t.RentalPaid, Money(c.RentalPaid));
        EXPECT_EQ(t.DepositPaid, Money(c.DepositPaid));
        // Insurance is left out of this sum because the rental figure already contains it. With
        // 216 and 12 paid, the rental paid is 228, and adding 12 again would count it twice.
        EXPECT_EQ(t.TotalPaid, Money(c.RentalPaid) + Money(c.DepositPaid));
        EXPECT_EQ(t.InsurancePaid, Money(c.InsurancePaid));
        EXPECT_EQ(t.RentalBalance, Money(c.RentalBalance));
        EXPECT_EQ(t.DepositBalance, Money(c.DepositBalance));
        // The total balance is what is owed altogether less what is paid: 216 + 100 + 12 = 328,
        // and an over-payment of 400 gives -72. The 12 owed for insurance is not part of the
        // rental balance, which is why that one can read -12 while the total is 0.
        EXPECT_EQ(t.TotalBalance, Money(c.TotalBalance));
    }
}

TEST(PaymentTotalsTest, PenceAddUpExactly)
{
    // Ten payments of 0.10 against 1.00: a sum of doubles misses by a fraction of a penny.
    QList<TRow> tenths;
    for (int i = 0; i < 10; ++i)
        tenths << TRow{"Payment", "", "0.1"};
    const auto rows = Rows(tenths);
    // The refunds mode and insurance category are left to their defaults.
    const TPaymentTotals t = TPaymentTotals::Of(rows.get(), {Currency(1), Currency(), Currency()});
    EXPECT_EQ(t.RentalPaid, Currency(1));
    // The raw value is compared, so even a remainder too small to display would fail the test.
    EXPECT_EQ(t.TotalBalance.Raw(), 0);
}

TEST(PaymentTotalsTest, OnlyTheBookingsOutstandingBalanceForgivesLessThanAPenny)
{
    const struct
    {
        const char *Due, *Paid, *Outstanding;
    } cases[] = {{"72.004", "72", "0"},
                 {"72", "72.009", "0"},
                 {"72.01", "72", "0.01"},
                 {"72", "72.01", "-0.01"},
                 {"100", "72", "28"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Due);
        const auto rows = Rows({{"Payment", "", c.Paid}});
        const TPaymentTotals t = TPaymentTotals::Of(rows.get(), {Money(c.Due), Currency(), Currency()});
        EXPECT_EQ(t.TotalBalance, Money(c.Due) - Money(c.Paid)) << "the payments window's balance stays exact";
        EXPECT_EQ(t.Outstanding(), Money(c.Outstanding));
    }
}

TEST(PaymentTotalsTest, TheRowsKeepTheirCurrentRow)
{
    const auto rows = Rows({{"Payment", "", "1"}, {"Payment", "", "2"}, {"Payment", "", "3"}});
    // Puts the cursor on the second of three rows. Neither the first nor the last would do, since
    // a scan could end there by accident.
    rows->First();
    rows->Next();
    TPaymentTotals::Of(rows.get(), {});
    EXPECT_EQ(rows->FieldByName(QStringLiteral("Payment"))->AsCurrency(), Currency(2));
    // A null list is allowed and leaves the full amount owed: 5 + 1 + 0 = 6.
    EXPECT_EQ(TPaymentTotals::Of(nullptr, {Currency(5), Currency(1), Currency()}).TotalBalance, Currency(6))
        << "no list: nothing paid";
}

} // namespace
