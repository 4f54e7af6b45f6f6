#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uServiceHelperSingleton.h"

// The client's one door to the insurance scheme: the server's "VISHIRE_SERVICE", which hands
// each message on to the scheme. Each call answers the server's [success, text] unchanged.
class TVIS_ServiceHelper : public TQuorvelServiceHelper, public TServiceHelperSingleton<TVIS_ServiceHelper, EQuorvelServiceHelper>
{
    Q_OBJECT
public:
    TVIS_ServiceHelper();
    ~TVIS_ServiceHelper() override;

    QVariant SendTerminationInstructionXML(const QString& ARequest);
};

TVIS_ServiceHelper* VIS_ServiceHelper();
