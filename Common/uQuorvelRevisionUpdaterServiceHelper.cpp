#include "Common/uQuorvelRevisionUpdaterServiceHelper.h"

#include "Common/uRetrievalServices.h"

TQuorvelRevisionUpdaterServiceHelper::TQuorvelRevisionUpdaterServiceHelper()
{
    Claim(this);
}

TQuorvelRevisionUpdaterServiceHelper::~TQuorvelRevisionUpdaterServiceHelper()
{
    Release(this);
}

QString TQuorvelRevisionUpdaterServiceHelper::UpdateRevision(const QString& ADatasetName, const QString& ARevision)
{
    return Call(QString::fromLatin1(REVISION_UPDATER_SERVICE_NAME), QString(), QString(), {ADatasetName, ARevision})
        .toString();
}
