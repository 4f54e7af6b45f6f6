#pragma once

#include "Source/booking/IBookingChargeLineInvoicing.h"
#include "Source/booking/IBookingInvoicing.h"

// The booking engine's own invoices, made by the invoice manager's single-line creator and
// numbered at once.
class TBookingInvoicing : public IBookingInvoicing
{
public:
    QString CreateBookingInvoice(int AType, const QString& ABookingNo, const QString& AClientNo,
                                 const QString& AInvoiceSite, const QString& ANotes,
                                 const TInvoiceLineRequest& ALine) override;
};

// The final sales invoice of a web-portal booking, made by the invoice manager from the
// booking's charge lines and the vehicle row it stands on.
class TBookingChargeLineInvoicing : public IBookingChargeLineInvoicing
{
public:
    QString CreateSalesInvoiceFromChargeLines(TCSBOOKING* ABooking) override;
};
