#pragma once

#include "contracts/ServiceContract.h"

// "VISHIRE_SERVICE": the insurance scheme, reached through the server (empty version). Each
// function answers [success, the scheme's answer or why not].
namespace InsuranceSchemeContract {

inline constexpr char Service[] = "VISHIRE_SERVICE";
enum class Reply { Ok, Answer, Count };

// A RiskQuote request (quote types 1, 2 and the decline); the answer is a RiskQuoteResponse,
// which may also carry the errors of a refusal.
namespace SendRisk {
inline constexpr TServiceFunction Call{Service, "VISHIRE_SEND_RISK_XML"};
enum class Arg { RequestXml, Count };
inline QVariantList Args(const QString& ARequestXml)
{
    return Packed<Arg>({{Arg::RequestXml, ARequestXml}});
}
} // namespace SendRisk

// A RiskQuote request of quote type 3: the extension of running cover.
namespace SendExtension {
inline constexpr TServiceFunction Call{Service, "CONST_VISHIRE_SEND_EXTEND_INSURANCE_INSTRUCTION_XML"};
enum class Arg { RequestXml, Count };
inline QVariantList Args(const QString& ARequestXml)
{
    return Packed<Arg>({{Arg::RequestXml, ARequestXml}});
}
} // namespace SendExtension

// The result of a manual referral: the RiskQuote request, the ManualReferralRequest and the
// policy key.
namespace SendReferralResult {
inline constexpr TServiceFunction Call{Service, "CONST_VISHIRE_SEND_REFERRAL_RESULT"};
enum class Arg { RiskQuoteXml, ReferralXml, PolicyPkey, Count };
inline QVariantList Args(const QString& ARiskQuoteXml, const QString& AReferralXml, const QString& APolicyPkey)
{
    return Packed<Arg>(
        {{Arg::RiskQuoteXml, ARiskQuoteXml}, {Arg::ReferralXml, AReferralXml}, {Arg::PolicyPkey, APolicyPkey}});
}
} // namespace SendReferralResult

// The same for a back-dated check-out.
namespace SendReferralBackDatedCheckoutResult {
inline constexpr TServiceFunction Call{Service, "CONST_VISHIRE_SEND_REFERRAL_BACK_DATED_CHECKOUT_RESULT"};
using Arg = SendReferralResult::Arg;
inline QVariantList Args(const QString& ARiskQuoteXml, const QString& AReferralXml, const QString& APolicyPkey)
{
    return SendReferralResult::Args(ARiskQuoteXml, AReferralXml, APolicyPkey);
}
} // namespace SendReferralBackDatedCheckoutResult

// A GreenCardApplication.
namespace SendGreenCard {
inline constexpr TServiceFunction Call{Service, "VISHIRE_SEND_GREENCARD_DATA"};
enum class Arg { ApplicationXml, Count };
inline QVariantList Args(const QString& AApplicationXml)
{
    return Packed<Arg>({{Arg::ApplicationXml, AApplicationXml}});
}
} // namespace SendGreenCard

// The termination instruction's XML; the answer is the scheme's response XML.
namespace SendTermination {
inline constexpr TServiceFunction Call{Service, "CONST_VISHIRE_SEND_TERMINATION_INSURANCE_INSTRUCTION_XML"};
enum class Arg { RequestXml, Count };
inline QVariantList Args(const QString& ARequestXml)
{
    return Packed<Arg>({{Arg::RequestXml, ARequestXml}});
}
} // namespace SendTermination

// A claim's documents; the counts as 32-bit integers.
namespace SendClaimDocuments {
inline constexpr TServiceFunction Call{Service, "VISHIRE_SEND_CLAIM_DOCUMENTS"};
enum class Arg {
    BookingNo,
    BookVehicle,
    RentalAgreementFile,
    RegistrationNo,
    RentalNo,
    ClaimReference,
    DriverCount,
    VehicleChanges,
    Count
};
} // namespace SendClaimDocuments

} // namespace InsuranceSchemeContract
