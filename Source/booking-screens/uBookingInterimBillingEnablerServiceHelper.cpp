/*
 * Claims the single-instance slot on construction, releases it on destruction, and turns one
 * server call into a yes or no.
 */
#include "uBookingInterimBillingEnablerServiceHelper.h"

#include "contracts/BookingListContract.h"

TBookingInterimBillingEnablerServiceHelper::TBookingInterimBillingEnablerServiceHelper()
{
    Claim(this);
}

TBookingInterimBillingEnablerServiceHelper::~TBookingInterimBillingEnablerServiceHelper()
{
    Release(this);
}

bool TBookingInterimBillingEnablerServiceHelper::EnableInterimBilling(const QString& AQuotedBookingNos)
{
    namespace C = BookingListContract::EnableInterimBilling;
    const QVariant answer = Call(C::Call, C::Args(AQuotedBookingNos));
    // toList gives an empty list for an answer that is not a list.
    return At(answer.toList(), C::Reply::Done).toBool();
}
