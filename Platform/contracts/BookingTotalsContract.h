#pragma once

#include "contracts/ServiceContract.h"

// "BOOKING_UPDATE_TOTALS_TO_SUM_OF_ITERIM_BILLS_SERVICE" (empty version and function): the
// booking's totals set to the sum of its interim bills, in one transaction; true when it had
// bills to sum.
namespace BookingTotalsContract {
inline constexpr TServiceFunction Call{"BOOKING_UPDATE_TOTALS_TO_SUM_OF_ITERIM_BILLS_SERVICE", ""};
enum class Arg { BookingNo, Count };
inline QVariantList Args(const QString& ABookingNo)
{
    return Packed<Arg>({{Arg::BookingNo, ABookingNo}});
}
} // namespace BookingTotalsContract
