#include "uBookingInterimBillingEnablerServiceHelper.h"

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
    const QVariant answer = Call(QStringLiteral("BOOKING_INTERIM_BILLING_ENABLER_SERVICE"), QString(), QString(),
                                 {AQuotedBookingNos.isNull() ? QStringLiteral("") : AQuotedBookingNos});
    return answer.toList().value(0).toBool();
}
