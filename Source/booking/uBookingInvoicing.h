#pragma once

#include "Source/booking/IBookingInvoicing.h"

// The booking engine's own invoices, made by the invoice manager's single-line creator and
// numbered at once.
class TBookingInvoicing : public IBookingInvoicing
{
public:
    QString CreateBookingInvoice(int AType, const QString& ABookingNo, const QString& AClientNo, const QString& AInvoiceSite,
                                 const QString& ANotes, const TInvoiceLineRequest& ALine) override;
};
