#pragma once

#include "Source/booking/IBookingPayments.h"

// Payments that show nothing, hold no balance and decipher nothing; tests override what they
// record or answer otherwise.
class TBookingPaymentsStub : public IBookingPayments
{
public:
    TPaymentsResult ShowPayments(const TPaymentsRequest&) override { return {}; }
    Currency GetPaymentBalance(const QString&, const QString&) override { return {}; }
    void UpdateInvoicePaidAmounts(const QString&) override {}
    void ShowInvoice(int, const QString&) override {}
    QString DecipherCardText(const QString&) override { return {}; }
    QString MaskCardNumber(const QString&) override { return {}; }
};
