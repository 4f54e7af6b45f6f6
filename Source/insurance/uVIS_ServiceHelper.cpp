/*
 * Sends the insurance messages to the server and hands back the answers. A method takes both the
 * call and its arguments from one namespace of the insurance contract, so that namespace alone
 * decides what is invoked. Most arguments are packed by the contract's own Args function; the
 * claim documents are packed here by tag. No method looks into the message or the answer, so
 * choosing the right method and testing the result is left to the caller.
 */
#include "uVIS_ServiceHelper.h"
#include "contracts/InsuranceSchemeContract.h"

TVIS_ServiceHelper::TVIS_ServiceHelper()
{
    // Paired with Release in the destructor, so the claim lasts as long as the object.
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

// The quote type inside ARequest is not inspected, so the caller must choose between this and
// SendExtendInstructionXML.
QVariant TVIS_ServiceHelper::SendRiskXML(const QString& ARequest)
{
    namespace Risk = InsuranceSchemeContract::SendRisk;
    return Call(Risk::Call, Risk::Args(ARequest));
}

QVariant TVIS_ServiceHelper::SendExtendInstructionXML(const QString& ARequest)
{
    namespace Extension = InsuranceSchemeContract::SendExtension;
    return Call(Extension::Call, Extension::Args(ARequest));
}

// All three arguments are strings, so a swapped pair would still compile; the order is risk quote,
// referral, policy key.
QVariant TVIS_ServiceHelper::SendReferralResult(const QString& ARiskQuote, const QString& AReferral,
                                                const QString& APolicyPkey)
{
    namespace Referral = InsuranceSchemeContract::SendReferralResult;
    return Call(Referral::Call, Referral::Args(ARiskQuote, AReferral, APolicyPkey));
}

// Takes the same arguments in the same order as SendReferralResult and differs only in the
// contract used.
QVariant TVIS_ServiceHelper::SendReferralBackDatedCheckoutResult(const QString& ARiskQuote, const QString& AReferral,
                                                                 const QString& APolicyPkey)
{
    namespace Referral = InsuranceSchemeContract::SendReferralBackDatedCheckoutResult;
    return Call(Referral::Call, Referral::Args(ARiskQuote, AReferral, APolicyPkey));
}

QVariant TVIS_ServiceHelper::SendGreenCardData(const QString& AApplication)
{
    namespace GreenCard = InsuranceSchemeContract::SendGreenCard;
    return Call(GreenCard::Call, GreenCard::Args(AApplication));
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
    // Tagging each value keeps the six strings apart, where a plain list would hide a swapped
    // pair. The counts are cast to a fixed 32-bit type. A booking with three vehicle rows passes 2
    // as VehicleChanges.
    return Call(Claim::Call, Packed<Arg>({{Arg::BookingNo, ABookingNo},
                                          {Arg::BookVehicle, ABKVeh},
                                          {Arg::RentalAgreementFile, ARentalAgreementFile},
                                          {Arg::RegistrationNo, ARegistrationNo},
                                          {Arg::RentalNo, ARentalNo},
                                          {Arg::ClaimReference, AClaimReference},
                                          {Arg::DriverCount, qint32(ADriverCount)},
                                          {Arg::VehicleChanges, qint32(AVehicleChanges)}}));
}
