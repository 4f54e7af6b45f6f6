/*
 * Pairs Claim in the constructor with Release in the destructor, and turns the contract's reply
 * about a method of payment into a bool.
 */
#include "Source/billing/uPaymentsServiceHelper.h"

#include "contracts/PaymentServiceContract.h"

TPaymentsServiceHelper::TPaymentsServiceHelper()
{
    Claim(this);
}

TPaymentsServiceHelper::~TPaymentsServiceHelper()
{
    Release(this);
}

bool TPaymentsServiceHelper::CanModifyMethodOfPayment(const QString& AMethodOfPayment)
{
    return Call(PaymentServiceContract::CanModifyMethodOfPayment::Call,
                PaymentServiceContract::CanModifyMethodOfPayment::Args(AMethodOfPayment))
        .toBool();
}
