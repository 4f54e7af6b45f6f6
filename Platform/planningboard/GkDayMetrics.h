#pragma once

#include "planningboard/GkTypes.h"

#include "vcl/DateTime.h"

class TgkCustomResourceAllocationChart;

// Maps mouse positions into the working window of a day: the whole day under the mouse is
// compressed linearly into DayStart - PreDayHours .. DayEnd + PostDayHours of that day.
class TgkDayMetrics
{
public:
    explicit TgkDayMetrics(const TgkCustomResourceAllocationChart* AChart = nullptr) : m_chart(AChart) {}

    // True (the default) leaves points as they are, so a chart whose host sets no working
    // day maps the mouse one to one.
    bool ProportionalDay = true;
    int PreDayHours = 0;
    int PostDayHours = 0;
    TDateTime DayStart = 0;
    TDateTime DayEnd = 0;

    TDateTime MapDateTime(TDateTime DateTime) const;
    TPoint MapPoint(const TPoint& Point) const;

private:
    const TgkCustomResourceAllocationChart* m_chart;
};
