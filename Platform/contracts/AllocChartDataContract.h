#pragma once

#include "contracts/ServiceContract.h"

// "ALLOCCHART" "GETDATA" (empty version): the banded charts' vehicles with their 56 half-day
// segments from a date, whole or changed since a stamp, and the registrations deleted since a
// deletion stamp.
namespace AllocChartDataContract {

inline constexpr char Service[] = "ALLOCCHART";
inline constexpr TServiceFunction GetData{Service, "GETDATA"};
// The stamp of a caller that holds nothing: 1980-01-01 00:01.
inline constexpr double NoStamp = 29221.0 + 1.0 / 1440.0;
inline constexpr int Segments = 56;
inline constexpr char StatusOK[] = "OK";
inline constexpr char StatusNoUpdates[] = "NOUPDATES";

// Date: the first day of the segments; SiteId: the vehicles' current site, empty for all.
enum class Arg { Date, Stamp, SiteId, DeletionStamp, Count };
enum class Reply { Status, Stamp, Rows, Unused, DeletionStamp, Deleted, Count };

inline QVariantList Args(const QVariant& ADate, const QVariant& AStamp, const QString& ASiteId,
                         const QVariant& ADeletionStamp)
{
    return Packed<Arg>(
        {{Arg::Date, ADate}, {Arg::Stamp, AStamp}, {Arg::SiteId, ASiteId}, {Arg::DeletionStamp, ADeletionStamp}});
}

// The 20 columns of a row, in order.
inline constexpr const char* Columns[] = {
    "RegistrationNo", "CacheDT",       "OnFleetDate",   "OffFleetDate",           "VGroup",
    "VCategory",      "BaseSite",      "CurrentSite",   "VDescription",           "VStatus",
    "SegmentBKStatus", "SegmentChars", "SegmentSites",  "cross_hire",             "pool_car",
    "remaining_bookable_days", "remaining_miles", "optimum_mpd", "prioritiser_value", "negative_prioritisor_value"};

// Segment characters: the half day in which a hire starts, ends, both, or that it spans.
inline constexpr char SegmentStart = '<';
inline constexpr char SegmentEnd = '>';
inline constexpr char SegmentStartAndEnd = '#';
inline constexpr char SegmentDuring = '-';
inline constexpr char SegmentFree = ' ';

} // namespace AllocChartDataContract
