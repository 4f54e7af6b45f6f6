#pragma once

#include "Source/billing/uInvoice.h"

#include <memory>

// An invoice that gathers component invoices (their RELATED_ITEM_ID is its key). Its totals
// are not recalculated from lines; header, lines and components are saved in one transaction.
class TConsolidatedInvoice : public TInvoice
{
    Q_OBJECT
public:
    explicit TConsolidatedInvoice(TqmBusinessComponent* AParent = nullptr, TComponent* AOwner = nullptr);
    ~TConsolidatedInvoice() override;

    void CalculateTotals(bool, Currency) override {}
    TInvoice* GetComponentInvoices() const { return m_components.get(); }
    // The components of this invoice, with their lines.
    void LoadComponentInvoices();

protected:
    // EInvoice "Unable to commit Consolidated Invoice and Component Invoices".
    void DoApplyUpdates() override;

private:
    std::unique_ptr<TInvoice> m_components;
};
