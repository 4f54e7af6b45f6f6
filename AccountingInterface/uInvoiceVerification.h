#pragma once

#include "Source/billing/IInvoiceVerification.h"

// The billing list's verify run over the loaded configuration's invoice controller: the
// verify flag for this run only, then the before, run and after steps.
class TInvoiceVerification : public IInvoiceVerification
{
public:
    int VerifyInvoices(const QStringList& AInvoiceIDs, QProgressBar* AProgress) override;
};
