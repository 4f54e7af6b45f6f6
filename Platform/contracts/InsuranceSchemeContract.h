#pragma once

#include "contracts/ServiceContract.h"

// "VISHIRE_SERVICE": the insurance scheme, reached through the server (empty version). Each
// function answers [success, the scheme's answer or why not].
namespace InsuranceSchemeContract {

inline constexpr char Service[] = "VISHIRE_SERVICE";
enum class Reply { Ok, Answer, Count };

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
