#include "Source/tariffs/uKTNUpload_ServiceHelper.h"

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
    AReply = Call(QStringLiteral("KTN_REGISTER"), QString(), QString(), {});
}

bool TKTNUploadServiceHelper::AddToUpload(const QString& AKind, const QString& AData)
{
    return Call(QStringLiteral("KTN_ADD_TO_UPLOAD"), QString(), QString(), {AKind, AData}).toBool();
}

bool TKTNUploadServiceHelper::UploadTariffs(const QString& ARateCardKey)
{
    return Call(QStringLiteral("KTN_UPLOAD_TARIFFS"), QString(), QString(), {ARateCardKey}).toBool();
}
