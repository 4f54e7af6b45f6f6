/*
 * Creates, opens, loads and resolves the provider's datasets through the process-wide data layer.
 * The methods doing so fetch the layer through GetDataLayer on each call, so the first of them may
 * create and initialise it. A resolve gathers its datasets into one array, so that they are
 * written in a single server transaction.
 */
#include "Common/uQuorvelDataProvider.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelDataLayer.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Variants.h"

TQuorvelDataLayer* TQuorvelDataProvider::GetDataLayer()
{
    return QuorvelDataLayer();
}

void TQuorvelDataProvider::LoadFromVariant(const QVariant& AValue)
{
    if (VarIsEmpty(AValue) || VarIsNull(AValue) || !VarIsArray(AValue))
        return;
    if (TMWClientQuery* q = GetQuery())
        GetDataLayer()->LoadDatasetFromVariant(q, AValue);
}

bool TQuorvelDataProvider::OpenWithParams(TDataSet* ADataSet, const QVariantList& AParams)
{
    auto* q = qobject_cast<TMWClientQuery*>(ADataSet);
    if (!q)
        return false;
    return GetDataLayer()->OpenQuery(q, AParams, true, rlkFromComment);
}

TDataSet* TQuorvelDataProvider::CreateDefaultDataset()
{
    return GetDataLayer()->CreateRawQuery(true);
}

TDataSet* TQuorvelDataProvider::CreateDataset(const QString& AQueryName)
{
    // No owner is given, so no component frees this query; its lifetime rests with whoever
    // receives it.
    return GetDataLayer()->CreateQuery(nullptr, AQueryName);
}

bool TQuorvelDataProvider::IsDatasetModified(TDataSet* ADataSet)
{
    auto* q = qobject_cast<TMWClientQuery*>(ADataSet);
    if (!q)
        return false;
    return TkbmDataProvider::IsDatasetModified(q) || q->HasChanges();
}

void TQuorvelDataProvider::DoResolveDatasets(const QList<TDataSet*>& ADataSets)
{
    try {
        TQuorvelDataLayer* dl = GetDataLayer();
        TResolveArray array;
        for (TDataSet* ds : ADataSets)
            dl->AddToResolveArray(ds, array);
        // With no datasets, or none that AddToResolveArray put in the array, the server is not
        // called and the resolve ends without an error.
        if (!array.isEmpty())
            dl->ResolveDatasetArray(array);
    } catch (const std::exception& e) {
        // The server's reason goes with the refusal, so the user sees why nothing was stored.
        const QString reason = ExceptionMessage(e);
        throw EQuorvelDataProvider(reason.isEmpty() ? QStringLiteral("Unable to resolve datasets")
                                                    : QStringLiteral("Unable to resolve datasets: ") + reason);
    }
}
