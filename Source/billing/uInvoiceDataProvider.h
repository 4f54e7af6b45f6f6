#pragma once

#include "Common/uQuorvelDataProvider.h"
#include "Common/qmExceptions.h"

VCL_DECLARE_EXCEPTION(EInvoice, EQuorvelBusinessObject)

class TInvoice;

// The provider of an invoice: its header rows, and three datasets of its own that are
// freed with it: the invoice list's search, the invoiced client and the chargeable items.
class TInvoiceDataProvider : public TQuorvelDataProvider
{
    Q_OBJECT
public:
    // EInvoice "Owner must be of type TInvoice" for any other owner.
    explicit TInvoiceDataProvider(TComponent* AOwner);

    TInvoice* GetInvoice() const { return m_invoice; }
    TMWClientQuery* GetSearchDataset();
    TMWClientQuery* GetClientDataset();
    TMWClientQuery* GetDescItemsDataset();

private:
    TMWClientQuery* Dataset(const QString& AQueryName, const QString& AName);
    TInvoice* m_invoice;
};

// The provider of invoice lines: one dataset of lines, whichever query filled it.
class TInvoiceLineDataProvider : public TQuorvelDataProvider
{
    Q_OBJECT
public:
    using TQuorvelDataProvider::TQuorvelDataProvider;

    // The line dataset, prepared for the query, closed and emptied.
    TMWClientQuery* PrepareLines(const QString& AQueryName);
};
