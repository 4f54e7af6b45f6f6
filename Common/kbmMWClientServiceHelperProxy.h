#pragma once

#include "Common/uKbmMWServiceHelper.h"

// The middleware proxy of client programs; the program's own proxy names the pool.
class TkbmMWClientServiceHelperProxy : public TkbmMWServiceHelperProxy
{
    Q_OBJECT
public:
    using TkbmMWServiceHelperProxy::TkbmMWServiceHelperProxy;
};
