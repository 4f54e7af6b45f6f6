#include "Common/uQuorvelDatasetRetrievalServiceHelper.h"

#include "Common/uRetrievalServices.h"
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
    const QVariantList reply = Call(QString::fromLatin1(DATASET_RETRIEVAL_SERVICE_NAME), QString(), QString(),
                                    {AQueryName, QVariant(AParams), ARevisionToken})
                                   .toList();
    if (!reply.value(0).toBool()) return;
    ATable->LoadFromVariant(reply.value(1));
    ARevisionToken = reply.value(2).toString();
}
