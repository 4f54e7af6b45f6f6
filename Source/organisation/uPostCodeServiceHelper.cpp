/*
 * Looks up addresses by postcode through the server's postcode service, holding the helper's
 * singleton claim from construction to destruction.
 */
#include "Source/organisation/uPostCodeServiceHelper.h"

#include "contracts/PostcodeContract.h"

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
    return Call(PostcodeContract::FindAddress::Call, PostcodeContract::FindAddress::Args(APostcode));
}
