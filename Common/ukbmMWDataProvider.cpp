/*
 * Narrows the provider's current dataset to a middleware query and acts on that; with another kind
 * of dataset, or none, locking, unlocking and saving do nothing.
 */
#include "Common/ukbmMWDataProvider.h"

#include "middleware/mwClientQuery.h"

TMWClientQuery* TkbmDataProvider::GetQuery()
{
    return qobject_cast<TMWClientQuery*>(CurrentDataset());
}

void TkbmDataProvider::ResolveDatasets(std::initializer_list<TDataSet*> ADataSets)
{
    DoResolveDatasets(QList<TDataSet*>(ADataSets));
}

void TkbmDataProvider::Lock()
{
    if (TMWClientQuery* q = GetQuery())
        q->Lock();
}

// Looks the query up again, so the current dataset must stay the same between Lock and Unlock.
void TkbmDataProvider::Unlock()
{
    if (TMWClientQuery* q = GetQuery())
        q->Unlock();
}

void TkbmDataProvider::DoApplyUpdates()
{
    TMWClientQuery* q = GetQuery();
    if (!q)
        return;
    // Ends a pending edit first, so the resolver sees the row as posted.
    q->CheckBrowseMode();
    TMWClientTransactionResolver resolver(q->Client());
    resolver.SetQueryService(q->QueryService());
    resolver.SetQueryServiceVersion(q->QueryServiceVersion());
    if (resolver.Resolve({q})) {
        // Reached only on success; after a failed resolve the changes stay marked as unsent.
        q->ClearModified();
        q->CheckPoint();
    }
}
