#include "Source/billing/uPaymentsServiceHelper.h"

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
    return Call(QStringLiteral("MethodOfPayment"), QString(), QStringLiteral("CanModifyMethodOfPayment"), {AMethodOfPayment}).toBool();
}
