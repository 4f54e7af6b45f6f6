#include "Source/organisation/uPostCodeServiceHelper.h"

TPostCodeServiceHelper::TPostCodeServiceHelper()
{
    Claim(this);
}

TPostCodeServiceHelper::~TPostCodeServiceHelper()
{
    Release(this);
}

QVariant TPostCodeServiceHelper::FindAddress(const QString& APostcode)
{
    return Call(QStringLiteral("PROPOST"), QString(), QStringLiteral("FIND_ADDRESS"), {APostcode});
}
