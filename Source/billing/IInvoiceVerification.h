#pragma once

#include <QStringList>

class QProgressBar;

// The verify run of the accounts posting over invoices of the billing list: the invoice
// controller compares each with the accounts package. Registered in the composition root;
// without it verifying is not available.
class IInvoiceVerification
{
public:
    virtual ~IInvoiceVerification() = default;
    // Plain invoice ids; the number of invoices compared.
    virtual int VerifyInvoices(const QStringList& AInvoiceIDs, QProgressBar* AProgress) = 0;
};
