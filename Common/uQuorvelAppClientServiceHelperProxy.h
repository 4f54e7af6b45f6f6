#pragma once

#include "Common/kbmMWClientServiceHelperProxy.h"

// The client program's proxy: every call on the server connection's pool, datasets in the
// data layer's stream format.
class TQuorvelAppClientServiceHelperProxy : public TkbmMWClientServiceHelperProxy
{
    Q_OBJECT
public:
    using TkbmMWClientServiceHelperProxy::TkbmMWClientServiceHelperProxy;

    TMWClientConnectionPool* GetConnectionPool() override;
    TkbmCustomStreamFormat* GetStreamFormat(TComponent* AOwner) override;
};

// Registers TQuorvelAppClientServiceHelperProxy as the program's proxy class.
void RegisterQuorvelAppClientServiceHelperProxyUnit();
