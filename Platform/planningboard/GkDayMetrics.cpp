#include "planningboard/GkDayMetrics.h"

#include "planningboard/GkResourceAllocationChart.h"

#include "vcl/Rounding.h"

namespace {

constexpr qint64 SecsPerDay = 86400;

// Whole seconds of the time of day of T.
qint64 SecondsOfDay(TDateTime T)
{
    return SecondsBetween(T.DatePart(), T);
}

} // namespace

TDateTime TgkDayMetrics::MapDateTime(TDateTime DateTime) const
{
    const TDateTime day = DateTime.DatePart();
    const double fraction = double(SecondsBetween(day, DateTime)) / SecsPerDay;
    const qint64 windowStart = SecondsOfDay(DayStart) - qint64(PreDayHours) * 3600;
    const qint64 windowEnd = SecondsOfDay(DayEnd) + qint64(PostDayHours) * 3600;
    const qint64 length = windowEnd - windowStart;
    // An empty or reversed window would send every point to one instant: leave the time alone.
    if (length <= 0)
        return DateTime;
    return TDateTime(double(day) + double(windowStart + Trunc(double(length) * fraction)) / SecsPerDay);
}

TPoint TgkDayMetrics::MapPoint(const TPoint& Point) const
{
    if (ProportionalDay || !m_chart)
        return Point;
    return TPoint{m_chart->DateTimeToX(MapDateTime(m_chart->XToDateTime(Point.X))), Point.Y};
}
