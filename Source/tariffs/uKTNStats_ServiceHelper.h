#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uServiceHelperSingleton.h"

VCL_DECLARE_EXCEPTION(EKTNStatsServiceHelper, EQuorvelServiceHelper)

// The broker network's statistics service helper; it has no calls of its own yet.
class TKTNStatsServiceHelper : public TQuorvelServiceHelper,
                               public TServiceHelperSingleton<TKTNStatsServiceHelper, EKTNStatsServiceHelper>
{
    Q_OBJECT
public:
    TKTNStatsServiceHelper() { Claim(this); }
    ~TKTNStatsServiceHelper() override { Release(this); }
};
