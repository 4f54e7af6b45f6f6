/*
 * Holds the singleton claim from construction to destruction; LookupBatch replaces AReply with
 * whatever the contract call returns for the request.
 */
#include "Source/vehicleops-screens/vehiclelookup.servicehelper.h"

#include "contracts/VehicleLookupContract.h"

TVehicleLookup_ServiceHelper::TVehicleLookup_ServiceHelper()
{
    Claim(this);
}

TVehicleLookup_ServiceHelper::~TVehicleLookup_ServiceHelper()
{
    Release(this);
}

void TVehicleLookup_ServiceHelper::LookupBatch(const QString& ARequestXml, QVariant& AReply)
{
    namespace L = VehicleLookupContract::LookupBatch;
    AReply = Call(L::Call, L::Args(ARequestXml));
}
