#include "uBookinglistDailyDiaryServiceHelper.h"

#include "contracts/BookingListContract.h"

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
    Call(BookingListContract::UpdateBookList::Call, {});
}
