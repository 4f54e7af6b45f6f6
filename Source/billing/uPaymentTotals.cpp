/*
 * Adds up a set of payment rows and sets the sums against what is owed. Of walks the rows once,
 * sorts them into rental, deposit or neither through IsRentalRow and IsDepositRow, and then
 * derives the balances; with no rows or a closed dataset everything stays owed.
 */
#include "Source/billing/uPaymentTotals.h"

#include "memtable/FieldAccess.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"

namespace {

// A penny in Currency's units.
constexpr Currency Penny = Currency::FromRaw(Currency::Scale / 100);

} // namespace

bool TPaymentTotals::IsRentalRow(const QString& AType)
{
    return AType == QLatin1String("Payment") || AType == QLatin1String("Refund");
}

bool TPaymentTotals::IsDepositRow(const QString& AType, const QString& AStatus)
{
    return (AType == QLatin1String("Deposit") || AType == QLatin1String("RefDep"))
           && AStatus.compare(QLatin1String("Returned"), Qt::CaseInsensitive) != 0;
}

TPaymentTotals TPaymentTotals::Of(TDataSet* ARows, const TOwed& AOwed, bool ARefundsMode,
                                  const QString& AInsuranceCategory)
{
    TPaymentTotals t;
    if (ARows && ARows->Active()) {
        const TBookmark here = ARows->GetBookmark();
        for (ARows->First(); !ARows->Eof(); ARows->Next()) {
            // A deferred payment is listed but not yet taken.
            if (FieldText(ARows, QStringLiteral("deferred")).trimmed() == QLatin1String("*"))
                continue;
            const QString type = FieldText(ARows, QStringLiteral("Type")).trimmed();
            const Currency amount = FieldCurrency(ARows, QStringLiteral("Payment"));
            if (IsRentalRow(type)) {
                // Outside refunds mode a refund is added with its own sign; in that mode -30
                // counts as 30 paid.
                const Currency counted = ARefundsMode && type == QLatin1String("Refund") ? -amount : amount;
                t.RentalPaid += counted;
                if (!AInsuranceCategory.isEmpty()
                    && FieldText(ARows, QStringLiteral("ITEM_CATEGORY_ID")).trimmed() == AInsuranceCategory)
                    t.InsurancePaid += counted;
            } else if (IsDepositRow(type, FieldText(ARows, QStringLiteral("Status")).trimmed())) {
                t.DepositPaid += amount;
            }
        }
        // The walk ends past the last row, so the caller's position is put back if its bookmark
        // still holds.
        if (!here.IsNull() && ARows->BookmarkValid(here))
            ARows->GotoBookmark(here);
    }
    t.TotalPaid = t.RentalPaid + t.DepositPaid;
    t.RentalBalance = AOwed.AmountDue - t.RentalPaid;
    t.DepositBalance = AOwed.RequiredDeposit - t.DepositPaid;
    // With 100 due, a deposit of 50, insurance of 10 and 150 paid, 10 is left; RentalBalance
    // leaves the insurance charge out.
    t.TotalBalance = AOwed.AmountDue + AOwed.RequiredDeposit + AOwed.InsuranceCharge - t.TotalPaid;
    return t;
}

// Both bounds are strict: 0.009 becomes 0, while exactly 0.01 or -0.01 is kept.
Currency TPaymentTotals::Outstanding() const
{
    return TotalBalance > -Penny && TotalBalance < Penny ? Currency() : TotalBalance;
}
