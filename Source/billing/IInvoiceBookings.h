#pragma once

#include <QString>

// What an invoice asks of the booking engine when it is finalised: the booking's final invoice
// number and its billing as the sum of its interim bills. The booking engine registers it in
// the composition root.
class IInvoiceBookings
{
public:
    virtual ~IInvoiceBookings() = default;
    // The booking loaded without its charge lines: false when there is none, else true with
    // its FINAL_INVOICE_NO.
    virtual bool GetFinalInvoiceNo(const QString& ABookingNo, QString& AFinalInvoiceNo) = 0;
    // 1 when the booking bills as the sum of its interim bills.
    virtual int GetBookingContractAs(const QString& ABookingNo) = 0;
    // The booking's totals become the sum of its interim bills.
    virtual void UpdateTotalsToSumOfInterimBills(const QString& ABookingNo) = 0;
};
