/*
 * Loads tax codes through a named query and creates TTaxCode objects for callers to own, with load
 * failures raised as ETaxCodeManager.
 */
#include "Source/billing/uTaxCode.h"

#include "Common/uQuorvelDataProvider.h"

void TTaxCode::LoadAllTaxCodes(bool AOpen)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(QStringLiteral("TTaxCode.LoadAllTaxCodes"), QString(), false);
        // Without AOpen the query is only selected, and its rows are not fetched here.
        if (AOpen)
            p->OpenWithParams(ds, {});
    } catch (const Exception& e) {
        throw ETaxCodeManager(QStringLiteral("Unable to load tax codes: %1").arg(e.Message()));
    }
}

TTaxCodeManager::TTaxCodeManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject,
                                  [](const QString& AMessage) { throw ETaxCodeManager(AMessage); })
{}

TTaxCodeManager* TTaxCodeManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TTaxCodeManager>();
}

std::unique_ptr<TTaxCode> TTaxCodeManager::NewTaxCode()
{
    // The downcast relies on CreateBusinessComponent returning a TTaxCode, so an override must do
    // so too.
    return std::unique_ptr<TTaxCode>(static_cast<TTaxCode*>(CreateBusinessComponent()));
}
