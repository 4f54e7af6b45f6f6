/*
 * Claims the class's singleton for the object's lifetime and sends revision changes to the server.
 */
#include "Common/uQuorvelRevisionUpdaterServiceHelper.h"

#include "contracts/RetrievalContract.h"

TQuorvelRevisionUpdaterServiceHelper::TQuorvelRevisionUpdaterServiceHelper()
{
    Claim(this);
}

TQuorvelRevisionUpdaterServiceHelper::~TQuorvelRevisionUpdaterServiceHelper()
{
    // Matches the constructor's Claim and runs before the base classes are destroyed.
    Release(this);
}

QString TQuorvelRevisionUpdaterServiceHelper::UpdateRevision(const QString& ADatasetName, const QString& ARevision)
{
    return Call(RetrievalContract::UpdateRevision::Call,
                RetrievalContract::UpdateRevision::Args(ADatasetName, ARevision))
        .toString();
}
