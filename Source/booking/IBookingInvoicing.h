#pragma once

#include "vcl/Currency.h"

#include <QString>

// The invoices the booking engine creates itself, made by the invoice manager of the
// invoicing screens. Registered in the composition root.
class IBookingInvoicing
{
public:
    virtual ~IBookingInvoicing() = default;

    static constexpr int SalesInvoice = 3;
    static constexpr int CreditNote = 11;

    struct TInvoiceLineRequest
    {
        QString ItemRef;
        QString Description;
        Currency Gross, Net, Vat;
        Currency VatRate;
        QString VatPeriodId;
    };

    // One invoice of AType with one line; answers the new invoice number.
    virtual QString CreateBookingInvoice(int AType, const QString& ABookingNo, const QString& AClientNo,
                                         const QString& AInvoiceSite, const QString& ANotes,
                                         const TInvoiceLineRequest& ALine) = 0;
};
