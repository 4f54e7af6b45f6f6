#pragma once

#include "contracts/ServiceContract.h"

// The booking list's, the extension list's and the central-reservation monitor's server calls.
namespace BookingListContract {

// Rebuilds the daily diary's booking list; answers the number of rows.
namespace UpdateBookList {
inline constexpr TServiceFunction Call{"srvBookingListDailyDiary", "UPDATEBOOKLIST"};
} // namespace UpdateBookList

// One dataset stream: each site's rejected, timed-out and pending central-reservation offers.
namespace CResMonitor {
inline constexpr TServiceFunction Call{"srvCresMonitor", "CRES_MONITOR"};
enum class Reply { Sites, Count };
} // namespace CResMonitor

// The hires due back by a day, as one dataset stream (the reply itself).
namespace LoadExtensions {
inline constexpr TServiceFunction Call{"srvExtensions", "LOADEXTENSIONSDATA"};
enum class Arg { CResOnly, Day, SiteId, IncludeCashAccounts, Count };
// A null site travels as the empty text, which the server reads as every site.
inline QVariantList Args(bool ACResOnly, double ADay, const QString& ASiteId, bool AIncludeCashAccounts)
{
    return Packed<Arg>({{Arg::CResOnly, ACResOnly},
                        {Arg::Day, ADay},
                        {Arg::SiteId, ASiteId.isNull() ? QStringLiteral("") : ASiteId},
                        {Arg::IncludeCashAccounts, AIncludeCashAccounts}});
}
} // namespace LoadExtensions

// Billing schedules for the listed open bookings, answered by its service name alone.
namespace EnableInterimBilling {
inline constexpr TServiceFunction Call{"BOOKING_INTERIM_BILLING_ENABLER_SERVICE", ""};
// The booking numbers, each in single quotes, comma-separated.
enum class Arg { QuotedBookingNos, Count };
enum class Reply { Done, Count };
inline QVariantList Args(const QString& AQuotedBookingNos)
{
    return Packed<Arg>({{Arg::QuotedBookingNos, AQuotedBookingNos.isNull() ? QStringLiteral("") : AQuotedBookingNos}});
}
} // namespace EnableInterimBilling

} // namespace BookingListContract
