#include "uVIS_ServiceHelper.h"
#include "contracts/InsuranceSchemeContract.h"

TVIS_ServiceHelper::TVIS_ServiceHelper()
{
    Claim(this);
}

TVIS_ServiceHelper::~TVIS_ServiceHelper()
{
    Release(this);
}

TVIS_ServiceHelper* VIS_ServiceHelper()
{
    return TVIS_ServiceHelper::GetInstance();
}

QVariant TVIS_ServiceHelper::SendTerminationInstructionXML(const QString& ARequest)
{
    namespace Termination = InsuranceSchemeContract::SendTermination;
    return Call(Termination::Call, Termination::Args(ARequest));
}

QVariant TVIS_ServiceHelper::SendClaimDocuments(const QString& ABookingNo, const QString& ABKVeh,
                                                const QString& ARentalAgreementFile, const QString& ARegistrationNo,
                                                const QString& ARentalNo, const QString& AClaimReference,
                                                int ADriverCount, int AVehicleChanges)
{
    namespace Claim = InsuranceSchemeContract::SendClaimDocuments;
    using Arg = Claim::Arg;
    return Call(Claim::Call, Packed<Arg>({{Arg::BookingNo, ABookingNo},
                                          {Arg::BookVehicle, ABKVeh},
                                          {Arg::RentalAgreementFile, ARentalAgreementFile},
                                          {Arg::RegistrationNo, ARegistrationNo},
                                          {Arg::RentalNo, ARentalNo},
                                          {Arg::ClaimReference, AClaimReference},
                                          {Arg::DriverCount, qint32(ADriverCount)},
                                          {Arg::VehicleChanges, qint32(AVehicleChanges)}}));
}
