#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uServiceHelperSingleton.h"

VCL_DECLARE_EXCEPTION(EAllocChartDailyDiaryServiceHelper, EQuorvelServiceHelper)

// The counts of a branch's waiting work that the chart and the diaries show in their status bars.
class TAllocChartDailyDiaryServiceHelper
    : public TQuorvelServiceHelper,
      public TServiceHelperSingleton<TAllocChartDailyDiaryServiceHelper, EAllocChartDailyDiaryServiceHelper>
{
    Q_OBJECT
public:
    TAllocChartDailyDiaryServiceHelper();
    ~TAllocChartDailyDiaryServiceHelper() override;

    // The signed-in site's requested, unallocated and task counts from the server, and its new web
    // enquiries (-1 while web enquiries are off). Every output starts at 0; a failed call or a
    // reply of fewer than three integers raises, leaving what was read so far.
    bool GetFlashCounts(bool AFlag, int& ARequested, int& AUnallocated, int& ATasks, int& AEnquiries);
};

TAllocChartDailyDiaryServiceHelper* AllocChartDailyDiaryServiceHelper();
