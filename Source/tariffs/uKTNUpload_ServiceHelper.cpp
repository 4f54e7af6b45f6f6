/*
 * Forwards three requests to the server under their contract names, and ties the object's lifetime
 * to its singleton slot through Claim and Release.
 */
#include "Source/tariffs/uKTNUpload_ServiceHelper.h"

#include "contracts/BrokerNetworkContract.h"

TKTNUploadServiceHelper::TKTNUploadServiceHelper()
{
    Claim(this);
}

TKTNUploadServiceHelper::~TKTNUploadServiceHelper()
{
    Release(this);
}

void TKTNUploadServiceHelper::Register(QVariant& AReply)
{
    // The reply goes out as received, unlike the two calls below, so the caller must check its
    // success element.
    AReply = Call(BrokerNetworkContract::Register::Call, {});
}

bool TKTNUploadServiceHelper::AddToUpload(const QString& AKind, const QString& AData)
{
    return Call(BrokerNetworkContract::AddToUpload::Call, BrokerNetworkContract::AddToUpload::Args(AKind, AData))
        .toBool();
}

bool TKTNUploadServiceHelper::UploadTariffs(const QString& ARateCardKey)
{
    return Call(BrokerNetworkContract::UploadTariffs::Call, BrokerNetworkContract::UploadTariffs::Args(ARateCardKey))
        .toBool();
}
