#include "uBookinglistDailyDiaryServiceHelper.h"

TBookinglistDailyDiaryServiceHelper::TBookinglistDailyDiaryServiceHelper()
{
    Claim(this);
}

TBookinglistDailyDiaryServiceHelper::~TBookinglistDailyDiaryServiceHelper()
{
    Release(this);
}

void TBookinglistDailyDiaryServiceHelper::UpdateBookList()
{
    // The answer is the number of rows; the list reads them itself.
    Call(QStringLiteral("srvBookingListDailyDiary"), QString(), QStringLiteral("UPDATEBOOKLIST"), {});
}
