#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uServiceHelperSingleton.h"

VCL_DECLARE_EXCEPTION(EStatusCountHelper, EQuorvelServiceHelper)

// The invoicing backlog of a site that the daily diary shows in its status bar.
class TStatusCountServiceHelper : public TQuorvelServiceHelper,
                                  public TServiceHelperSingleton<TStatusCountServiceHelper, EStatusCountHelper>
{
    Q_OBJECT
public:
    // The name a second instance is refused under.
    static constexpr const char* SingletonName = "TStatusCountHelper";

    TStatusCountServiceHelper();
    ~TStatusCountServiceHelper() override;

    static void ReleaseInstance() { FreeInstance(); }

    // One call of "GROUPED_DAILY_DIARY_COUNTS"; what the call raises passes on and leaves the
    // outputs unset, as does a reply without the three counts.
    void GetGroupedDailyDiaryCounts(const QString& ASiteID, int& AOutstandingInterimBills, int& AUnpostedInvoices,
                                    int& AUnprintedUnemailedInvoices);
};
