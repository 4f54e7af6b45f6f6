#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uServiceHelperSingleton.h"

VCL_DECLARE_EXCEPTION(EPaymentsServiceHelper, EQuorvelServiceHelper)

// The server's guard of the methods of payment.
class TPaymentsServiceHelper : public TQuorvelServiceHelper,
                               public TServiceHelperSingleton<TPaymentsServiceHelper, EPaymentsServiceHelper>
{
    Q_OBJECT
public:
    TPaymentsServiceHelper();
    ~TPaymentsServiceHelper() override;

    // True while no payment uses the method: it may then be changed or deleted.
    bool CanModifyMethodOfPayment(const QString& AMethodOfPayment);
};

inline TPaymentsServiceHelper* PaymentsServiceHelper()
{
    return TPaymentsServiceHelper::GetInstance();
}
