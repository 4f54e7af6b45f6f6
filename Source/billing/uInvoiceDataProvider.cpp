/*
 * Hands out the datasets of an invoice and its lines by name, the invoice ones fetched or made on
 * request and the line one reset and prepared afresh for whichever query is to fill it next.
 */
#include "Source/billing/uInvoiceDataProvider.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/uInvoice.h"
#include "middleware/mwClientQuery.h"

namespace {

// Runs in the initialiser list, so a provider with a wrong or null owner is never built;
// qobject_cast gives null for both.
TInvoice* RequireInvoice(TComponent* AOwner)
{
    auto* invoice = qobject_cast<TInvoice*>(AOwner);
    if (!invoice)
        throw EInvoice(QStringLiteral("Owner must be of type TInvoice"));
    return invoice;
}

const QString LinesDataset = QStringLiteral("InvoiceLines");

} // namespace

TInvoiceDataProvider::TInvoiceDataProvider(TComponent* AOwner)
    : TQuorvelDataProvider(AOwner), m_invoice(RequireInvoice(AOwner))
{}

TMWClientQuery* TInvoiceDataProvider::Dataset(const QString& AQueryName, const QString& AName)
{
    return qobject_cast<TMWClientQuery*>(GetOrCreateDataset(AQueryName, AName, false));
}

TMWClientQuery* TInvoiceDataProvider::GetSearchDataset()
{
    return Dataset(QStringLiteral("TInvoiceDataProvider.LoadInvoicesForDisplay"), QStringLiteral("SearchDataset"));
}

TMWClientQuery* TInvoiceDataProvider::GetClientDataset()
{
    return Dataset(QStringLiteral("TInvoiceDataProvider.LoadClient"), QStringLiteral("ClientDataset"));
}

TMWClientQuery* TInvoiceDataProvider::GetDescItemsDataset()
{
    return Dataset(QStringLiteral("TInvoiceDataProvider.LoadDescItems"), QStringLiteral("DescItemsDataset"));
}

TMWClientQuery* TInvoiceLineDataProvider::PrepareLines(const QString& AQueryName)
{
    auto* q = qobject_cast<TMWClientQuery*>(SelectDataset(AQueryName, LinesDataset, false));
    // The same dataset serves several queries, so rows of the previous one must go before the new
    // query is prepared; the caller still has to open it.
    if (q->Active()) {
        q->EmptyTable();
        q->Close();
    }
    GetDataLayer()->PrepareQuery(q, AQueryName, QString());
    return q;
}
