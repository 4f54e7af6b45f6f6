#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uServiceHelperSingleton.h"
#include "vcl/DateTime.h"

#include <QVariantList>

VCL_DECLARE_EXCEPTION(EAllocationChartServiceHelper, EQuorvelServiceHelper)

// The allocation chart's server calls: each on a pooled client of the program's server
// session, made for the call and freed after it. Server and transport errors pass on.
class TAllocationChartServiceHelper
    : public TQuorvelServiceHelper,
      public TServiceHelperSingleton<TAllocationChartServiceHelper, EAllocationChartServiceHelper>
{
    Q_OBJECT
public:
    TAllocationChartServiceHelper();
    ~TAllocationChartServiceHelper() override;

    QVariant GetInitialData(TDateTime ABookingsStamp, TDateTime AVehiclesStamp);
    QVariant PollForUpdates(TDateTime ABookingsStamp, TDateTime AVehiclesStamp);
    void SubscribeForUpdates(const QString& ANodeID, TDateTime ABookingsStamp, TDateTime AVehiclesStamp);
    void UnsubscribeForUpdates(const QString& ANodeID);
    // [messaging port, poll interval in seconds, poll only].
    QVariantList GetConnectionSettings();
};

TAllocationChartServiceHelper* AllocationChartServiceHelper();
