#include "Common/uDataPackageServiceHelper.h"

#include "memtable/kbmMemTable.h"

void TDataPackageServiceHelper::FetchDataPackage(TDataPackageRequest* ARequest, QVariant& AResult)
{
    AResult = Call(QString::fromLatin1(DATA_PACKAGE_SERVICE_NAME), QString(), QString(),
                   {QVariant(ARequest->PackageName), QVariant(), ARequest->Params->SaveToVariant()});
}
