#pragma once

#include "contracts/ServiceContract.h"

// "PROPOST": the address of a postcode (empty version).
namespace PostcodeContract {

// [code, error text, address lines]; code 0 found, 5 a postcode of the wrong shape, 6 none
// found. A reply that is not found still holds every position, the lines empty.
namespace FindAddress {
inline constexpr TServiceFunction Call{"PROPOST", "FIND_ADDRESS"};
enum class Arg { Postcode, Count };
enum class Reply { Code, Error, Line1, Line2, Town, County, Postcode, Count };
inline constexpr int Found = 0;
inline QVariantList Args(const QString& APostcode)
{
    return Packed<Arg>({{Arg::Postcode, APostcode}});
}
} // namespace FindAddress

} // namespace PostcodeContract
