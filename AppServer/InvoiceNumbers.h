#pragma once

#include <QString>

struct TServiceContext;

// The next number of a site's invoice series ("INVOICE_NUMBER:" and the site), drawn on the
// caller's connection: inside the caller's transaction it is given back when that
// transaction is undone. A series drawn for the first time starts above the highest number
// the site's invoices already carry, and a number the site already has is passed over.
QString NextInvoiceNumber(TServiceContext& ctx, const QString& ASite);
