/*
 * Turns a package name and its parameter table into one remote call and stores the reply in the
 * caller's variant.
 */
#include "Common/uDataPackageServiceHelper.h"

#include "contracts/QueryServiceContract.h"
#include "memtable/kbmMemTable.h"

void TDataPackageServiceHelper::FetchDataPackage(TDataPackageRequest* ARequest, QVariant& AResult)
{
    namespace Package = QueryServiceContract::DataPackage;
    // ARequest and its Params must both be non-null, since they are read here before the call goes
    // out.
    AResult = Call(Package::Call.Service(), Package::Call.Version(), Package::Call.Function(),
                   Packed<Package::Arg>({{Package::Arg::Package, QVariant(ARequest->PackageName)},
                                         {Package::Arg::Params, ARequest->Params->SaveToVariant()}}));
}
