/*
 * Asks the server for a named dataset, sending the caller's revision token, and reloads the table
 * only when the reply reports a change. The constructor claims the singleton slot and the
 * destructor releases it.
 */
#include "Common/uQuorvelDatasetRetrievalServiceHelper.h"

#include "contracts/RetrievalContract.h"
#include "memtable/kbmMemTable.h"

TQuorvelDatasetRetrievalServiceHelper::TQuorvelDatasetRetrievalServiceHelper()
{
    Claim(this);
}

TQuorvelDatasetRetrievalServiceHelper::~TQuorvelDatasetRetrievalServiceHelper()
{
    Release(this);
}

void TQuorvelDatasetRetrievalServiceHelper::RetrieveDataset(TkbmMemTable* ATable, const QString& AQueryName,
                                                            const QVariantList& AParams, QString& ARevisionToken)
{
    namespace Retrieve = RetrievalContract::RetrieveDataset;
    const QVariantList reply = Call(Retrieve::Call, Retrieve::Args(AQueryName, AParams, ARevisionToken)).toList();
    if (!At(reply, Retrieve::Reply::Changed).toBool())
        return;
    ATable->LoadFromVariant(At(reply, Retrieve::Reply::Rows));
    // Taken after the load, so a load that throws leaves the old token in place.
    ARevisionToken = At(reply, Retrieve::Reply::RevisionToken).toString();
}
