#pragma once

#include "Common/kbmMWClientServiceHelperProxy.h"
#include "Common/uKbmMWServiceHelper.h"

// The base of every service helper of the program.
class TQuorvelServiceHelper : public TkbmMWServiceHelper
{
    Q_OBJECT
public:
    explicit TQuorvelServiceHelper(TComponent* AOwner = nullptr) : TkbmMWServiceHelper(AOwner) {}
};
