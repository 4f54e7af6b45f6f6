/*
 * Creates one raw query when constructed and, on each load, closes it and gives it the catalogue
 * text stored under this class's and method's names.
 */
#include "uBookingInterimBillingEnablerManager.h"

#include "Common/uQuorvelDataLayer.h"
#include "middleware/mwClientQuery.h"

TBookingInterimBillingEnablerManager::TBookingInterimBillingEnablerManager(TComponent* AOwner)
    : TComponent(AOwner), m_query(QuorvelDataLayer()->CreateRawQuery(true))
{}

// Defaulted here because the header only forward-declares TMWClientQuery, and unique_ptr needs the
// full type to delete it.
TBookingInterimBillingEnablerManager::~TBookingInterimBillingEnablerManager() = default;

void TBookingInterimBillingEnablerManager::LoadBookingToHaveInterimBillingEnabled()
{
    m_query->Close();
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    layer->SetSQL(m_query.get(), layer->GetQueryText(QStringLiteral(
                                     "TBookingInterimBillingEnablerManager.LoadBookingToHaveInterimBillingEnabled")));
}
