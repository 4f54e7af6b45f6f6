#pragma once

#include "contracts/ServiceContract.h"

// "GROUPED_DAILY_DIARY_COUNTS", called by its service name alone: a site's invoicing backlog
// for the daily diary's status bar.
namespace DailyDiaryCountsContract {

inline constexpr TServiceFunction Call{"GROUPED_DAILY_DIARY_COUNTS", ""};
enum class Arg { SiteId, Count };
// The first element is the site as asked; the three counts follow, each an integer.
enum class Reply { SiteId, OutstandingInterimBills, UnpostedInvoices, UnprintedUnemailedInvoices, Count };
inline QVariantList Args(const QString& ASiteId)
{
    return Packed<Arg>({{Arg::SiteId, ASiteId}});
}

} // namespace DailyDiaryCountsContract
