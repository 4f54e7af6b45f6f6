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

} // namespace AllocChartServiceContract
