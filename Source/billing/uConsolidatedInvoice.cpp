/*
 * Keeps a second TInvoice for the component invoices, loaded by this invoice's id and resolved
 * together with its header and lines.
 */
#include "Source/billing/uConsolidatedInvoice.h"

#include "Common/uQuorvelDataLayer.h"
#include "memtable/DataSet.h"

TConsolidatedInvoice::TConsolidatedInvoice(TqmBusinessComponent* AParent, TComponent* AOwner)
    : TInvoice(AParent, AOwner), m_components(std::make_unique<TInvoice>(this))
{}

TConsolidatedInvoice::~TConsolidatedInvoice() = default;

void TConsolidatedInvoice::LoadComponentInvoices()
{
    m_components->LoadInvoiceByRelatedItemID(GetInvoiceID());
}

void TConsolidatedInvoice::DoApplyUpdates()
{
    try {
        if (TDataSet* header = GetDataset(); header && header->Active())
            TInvoice::DoPost();
        ResolveWithLines({m_components->GetDataset(), m_components->GetInvoiceLines()->GetDataset()});
    } catch (const Exception& e) {
        TQuorvelDataLayer::LogError(QStringLiteral("Unable to commit Consolidated Invoice and Component Invoices"), &e);
        throw EInvoice(QStringLiteral("Unable to commit Consolidated Invoice and Component Invoices"));
    }
    // Runs outside the try, once the save has gone through, so a failure to read the numbers back
    // is not reported as a failed commit.
    TakeDrawnNumbers();
}
