#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uServiceHelperSingleton.h"

VCL_DECLARE_EXCEPTION(EBookinglistDailyDiaryServiceHelper, EQuorvelServiceHelper)

// Asks the server to bring the booking lists' and diaries' searchable rows up to date. One
// instance, made on first use; server and transport errors pass on to the caller.
class TBookinglistDailyDiaryServiceHelper
    : public TQuorvelServiceHelper,
      public TServiceHelperSingleton<TBookinglistDailyDiaryServiceHelper, EBookinglistDailyDiaryServiceHelper>
{
    Q_OBJECT
public:
    TBookinglistDailyDiaryServiceHelper();
    ~TBookinglistDailyDiaryServiceHelper() override;

    void UpdateBookList();
};
