#pragma once

#include "contracts/ServiceContract.h"

// "BOOKING_CONTRACT_AS_SERVICE" (empty version and function): how a booking is contracted, the
// number its billing configuration names (the booking's, else its client's); 1 for a booking
// without a tariff period, 0 for a part-billed one or one without a billing schedule.
namespace BookingContractAsContract {
inline constexpr TServiceFunction Call{"BOOKING_CONTRACT_AS_SERVICE", ""};
enum class Arg { BookingNo, Count };
inline QVariantList Args(const QString& ABookingNo)
{
    return Packed<Arg>({{Arg::BookingNo, ABookingNo}});
}
} // namespace BookingContractAsContract
