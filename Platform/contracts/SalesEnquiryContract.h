#pragma once

#include "contracts/ServiceContract.h"

// "ACCEPT_SALES_ENQUIRY_SERVICE" and "CLOSE_SALES_ENQUIRY_SERVICE" (no version, no function):
// one argument, the enquiry's SALES_ENQUIRY_ID. The reply is [code, message]; code 0 is
// success, anything else a refusal whose message says why.
namespace SalesEnquiryContract {
inline constexpr TServiceFunction Accept{"ACCEPT_SALES_ENQUIRY_SERVICE", ""};
inline constexpr TServiceFunction Close{"CLOSE_SALES_ENQUIRY_SERVICE", ""};
enum class Arg { SalesEnquiryID, Count };
enum class Reply { Code, Message, Count };
inline constexpr int Done = 0;
inline constexpr int Refused = 1;
inline QVariantList Args(const QString& ASalesEnquiryID)
{
    return Packed<Arg>({{Arg::SalesEnquiryID, ASalesEnquiryID}});
}

// SALES_ENQUIRY_STATUS.
inline constexpr const char* Open = "0";
inline constexpr const char* Closed = "1";
inline constexpr const char* Sold = "2";
// VEHICLES_FOR_SALE.STATE of a sold vehicle.
inline constexpr int SoldState = 2;
} // namespace SalesEnquiryContract
