#pragma once

#include "vcl/DateTime.h"
#include "vcl/Graphics.h"

// The current chart's colours and display settings.
struct TCXSettings
{
    TColor SundayBackground = TColor(113 | 183 << 8 | 113 << 16);
    TColor MonWedFriBackground = TColor(233 | 233 << 8 | 233 << 16);
    TColor TueThuSatBackground = TColor(218 | 218 << 8 | 218 << 16);
    bool ProportionalDay = false;
    bool ShowCaption = true;
    int HintDelay = 1000;
    int PreDayHours = 1;
    int PostDayHours = 1;
    bool NoHints = false;
    // The Setup's morning and evening times.
    TDateTime DayStart = TDateTime(8.0 / 24);
    TDateTime DayEnd = TDateTime(18.0 / 24);

    // From the chart's settings and the Setup.
    static TCXSettings Load();
    // One of the twelve chart statuses' bar colours (Part of the status table); black outside.
    static TColor StatusColour(int AIndex);
    // A time on the axis: unless ProportionalDay, the working window (DayStart less PreDayHours to
    // DayEnd plus PostDayHours) fills its whole day.
    TDateTime MapTime(TDateTime ATime) const;
    TColor WeekdayBackground(TDateTime ADay) const;
    // The registration's colour by the vehicle's priority; ANeutral for 90 to 110.
    static TColor PriorityColour(int APrioritiser, TColor ANeutral);
};
