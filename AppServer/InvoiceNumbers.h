#pragma once

#include <QString>

struct TServiceContext;

// The number series of a site, drawn on the caller's connection: inside the caller's
// transaction a number is given back when that transaction is undone. A series drawn for the
// first time starts above the highest number the site already holds, and a number the site
// already has is passed over.

// The invoice series ("INVOICE_NUMBER:" and the site), over the site's invoice numbers.
QString NextInvoiceNumber(TServiceContext& ctx, const QString& ASite);
// The rental-agreement series ("RA_NUMBER:" and the site), over the "Rental No" of the
// bookings the site invoices.
QString NextRentalAgreementNumber(TServiceContext& ctx, const QString& ASite);
// A number source letter as Setup names it: "R" the rental-agreement series, "S" the invoice
// series; any other letter gives no number (the empty text).
QString NextNumberFromSource(TServiceContext& ctx, const QString& ASource, const QString& ASite);
