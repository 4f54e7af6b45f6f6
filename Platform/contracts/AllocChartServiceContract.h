#pragma once

#include "contracts/ServiceContract.h"

// "srvALLOCCHART": the allocation chart's and the diaries' counts (empty version).
namespace AllocChartServiceContract {

inline constexpr char Service[] = "srvALLOCCHART";

// The waiting work of a site: central-reservation bookings requested from it, its booking rows
// without a vehicle and its open tasks, each an integer.
namespace FlashCounts {
inline constexpr TServiceFunction Call{Service, "GETALLOCCHARTFLASHCOUNTS"};
enum class Arg { SiteId, Flag, Count };
enum class Reply { Requested, Unallocated, Tasks, Count };
inline QVariantList Args(const QString& ASiteId, bool AFlag)
{
    return Packed<Arg>({{Arg::SiteId, ASiteId}, {Arg::Flag, AFlag}});
}
} // namespace FlashCounts

// The central-reservation bookings requested from a site and its booking rows without a vehicle,
// each an integer; the flag is true after a user's change and false on a periodic refresh.
namespace CResAndUnallocatedCounts {
inline constexpr TServiceFunction Call{Service, "GETNOOFCRESANDUNALLOCATEDBOOKINGS"};
enum class Arg { SiteId, AfterChange, Count };
enum class Reply { Requested, Unallocated, Count };
inline QVariantList Args(const QString& ASiteId, bool AAfterChange)
{
    return Packed<Arg>({{Arg::SiteId, ASiteId}, {Arg::AfterChange, AAfterChange}});
}
} // namespace CResAndUnallocatedCounts

// A central-reservation booking offered to the session's site turned down: true when it was.
namespace RejectCResBooking {
inline constexpr TServiceFunction Call{Service, "REJECTCRESBOOKING"};
enum class Arg { BookingNo, Count };
inline QVariantList Args(const QString& ABookingNo)
{
    return Packed<Arg>({{Arg::BookingNo, ABookingNo}});
}
} // namespace RejectCResBooking

// A booking's vehicle row given another vehicle: true when the move was made.
namespace MoveBooking {
inline constexpr TServiceFunction Call{Service, "MOVEBOOKING"};
enum class Arg { BookVehicleId, RegistrationNo, Count };
inline QVariantList Args(const QString& ABookVehicleId, const QString& ARegistrationNo)
{
    return Packed<Arg>({{Arg::BookVehicleId, ABookVehicleId}, {Arg::RegistrationNo, ARegistrationNo}});
}
} // namespace MoveBooking

} // namespace AllocChartServiceContract
