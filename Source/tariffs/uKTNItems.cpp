/*
 * Loads the item list through a named query, turning a failure into EKTNItem, and gives the item
 * manager its exception type and shared instance.
 */
#include "Source/tariffs/uKTNItems.h"

#include "Common/uQuorvelDataProvider.h"

void TKTNItem::LoadAll(bool AOpen)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* q = p->SelectDataset(QStringLiteral("TKTNItem.LoadAll"), QString(), false);
        // With AOpen false the query is selected but stays closed, so no rows are read here.
        if (AOpen)
            p->OpenWithParams(q, {});
    } catch (const Exception& e) {
        throw EKTNItem(QStringLiteral("Unable to load KTN Item: %1").arg(e.Message()));
    }
}

TKTNItemManager::TKTNItemManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject,
                                  [](const QString& AMessage) { throw EKTNItemManager(AMessage); })
{}

TKTNItemManager* TKTNItemManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TKTNItemManager>();
}

std::unique_ptr<TKTNItem> TKTNItemManager::NewItem()
{
    return std::make_unique<TKTNItem>();
}
