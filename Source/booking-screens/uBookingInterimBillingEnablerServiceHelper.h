#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uServiceHelperSingleton.h"

VCL_DECLARE_EXCEPTION(EBookingInterimBillingEnablerServiceHelper, EQuorvelServiceHelper)

// Moves bookings onto interim billing on the server. One instance, made on first use.
class TBookingInterimBillingEnablerServiceHelper
    : public TQuorvelServiceHelper,
      public TServiceHelperSingleton<TBookingInterimBillingEnablerServiceHelper,
                                     EBookingInterimBillingEnablerServiceHelper>
{
    Q_OBJECT
public:
    TBookingInterimBillingEnablerServiceHelper();
    ~TBookingInterimBillingEnablerServiceHelper() override;

    // AQuotedBookingNos: each booking number in single quotes, comma-separated; the server
    // takes the list apart. The first element of the answer.
    bool EnableInterimBilling(const QString& AQuotedBookingNos);
};
