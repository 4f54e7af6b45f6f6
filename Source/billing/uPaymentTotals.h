#pragma once

#include "vcl/Currency.h"

#include <QString>

class TDataSet;

// What an owner's payment rows add up to against what is owed. The one rule behind the booking
// window's balance, the payments window's totals and an invoice's total payment.
struct TPaymentTotals
{
    Currency RentalPaid;
    Currency DepositPaid;
    Currency TotalPaid;
    Currency RentalBalance;
    Currency DepositBalance;
    // The total charge (rental, deposit and insurance) less everything paid.
    Currency TotalBalance;
    // The insurance payments among RentalPaid.
    Currency InsurancePaid;

    struct TOwed
    {
        Currency AmountDue;
        Currency RequiredDeposit;
        Currency InsuranceCharge;
    };

    // ARows: rows with "Type", "Status" and "Payment"; a "deferred" column marking a row "*"
    // and "ITEM_CATEGORY_ID" are read where the rows have them. In refunds mode (a credit note)
    // refunds count as paid. The rows keep their current row.
    static TPaymentTotals Of(TDataSet* ARows, const TOwed& AOwed, bool ARefundsMode = false,
                             const QString& AInsuranceCategory = QString());

    // Payments and refunds: money towards the hire.
    static bool IsRentalRow(const QString& AType);
    // Deposits and refunded deposits, unless the deposit was given back ("Returned", any case).
    static bool IsDepositRow(const QString& AType, const QString& AStatus);

    // The total balance, 0 when less than a penny either way: the booking's outstanding balance.
    Currency Outstanding() const;
};
