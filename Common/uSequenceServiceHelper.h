#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uServiceHelperSingleton.h"

// Unique sequence numbers drawn from the server ("UNIQUE_SEQUENCE_SERVICE_NAME").
class TSequenceServiceHelper : public TQuorvelServiceHelper,
                               public TServiceHelperSingleton<TSequenceServiceHelper, EQuorvelServiceHelper>
{
    Q_OBJECT
public:
    TSequenceServiceHelper();
    ~TSequenceServiceHelper() override;

    // The next number of the named sequence, as the server writes it after the prefix.
    QString GetNextSequence(const QString& ASequenceName, const QString& APrefix);
    // The next number of the SUN accounts export, without the company code ("17").
    QString GetNextSunExportNo();
};
