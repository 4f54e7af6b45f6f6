#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uServiceHelperSingleton.h"

// Stamps a new revision of a named dataset after it changed ("QuorvelRevisionUpdaterService"),
// so that clients holding an older copy fetch it again.
class TQuorvelRevisionUpdaterServiceHelper
    : public TQuorvelServiceHelper,
      public TServiceHelperSingleton<TQuorvelRevisionUpdaterServiceHelper, EQuorvelRevisionUpdaterServiceHelper>
{
    Q_OBJECT
public:
    TQuorvelRevisionUpdaterServiceHelper();
    ~TQuorvelRevisionUpdaterServiceHelper() override;

    // An empty revision lets the server make one; returns the revision now stored.
    QString UpdateRevision(const QString& ADatasetName, const QString& ARevision);
};
