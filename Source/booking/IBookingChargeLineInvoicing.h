#pragma once

#include <QString>

class TCSBOOKING;

// The invoice manager's sales invoice (type 3) made from a booking's charge lines, for the
// web-portal bookings the server does not invoice. Registered in the composition root by
// invoicing.
class IBookingChargeLineInvoicing
{
public:
    virtual ~IBookingChargeLineInvoicing() = default;
    // The booking's number, rental number, charge period, charge lines, invoice site,
    // registrations and client; answers the new invoice number.
    virtual QString CreateSalesInvoiceFromChargeLines(TCSBOOKING* ABooking) = 0;
};
