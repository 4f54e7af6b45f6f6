#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uServiceHelperSingleton.h"

#include <QString>

// The server's claim service; a second instance raises EQuorvelServiceHelper
// "Singleton violation for TPersonalInjuryClaimServiceHelper".
class TPersonalInjuryClaimServiceHelper
    : public TQuorvelServiceHelper,
      public TServiceHelperSingleton<TPersonalInjuryClaimServiceHelper, EQuorvelServiceHelper>
{
    Q_OBJECT
public:
    TPersonalInjuryClaimServiceHelper();
    ~TPersonalInjuryClaimServiceHelper() override;

    // True when this client may post the stored, unsent claim now (no other client holds it).
    bool TakeForSending(const QString& AClaimKey);
    // This running client's name towards the server, made once.
    static QString SenderKey();
};
