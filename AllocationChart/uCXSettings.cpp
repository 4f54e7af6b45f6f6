/*
 * Loads the chart's display settings from the client configuration and the setup table, then
 * answers questions about colours and axis positions. Load fills a copy, which MapTime and
 * WeekdayBackground read, so later configuration changes need another Load. The three day
 * backgrounds keep their defaults, and the static colour lookups need no settings.
 */
#include "AllocationChart/uCXSettings.h"

#include "AllocationChart/uAllocationChartController.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uVehicleAllocationChartConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uSetupTableSettingsGroup.h"

#include <cmath>

TCXSettings TCXSettings::Load()
{
    TCXSettings settings;
    TVehicleAllocationChartConfigGroup* chart = QuorvelAppClientConfigManager()->VehicleAllocationChartConfigGroup();
    settings.ProportionalDay = chart->GetAllocationChartProportionalDay();
    settings.ShowCaption = chart->GetAllocationChartShowCaption();
    settings.HintDelay = chart->GetAllocationChartHintDelay();
    settings.PreDayHours = chart->GetAllocationChartPreDayHours();
    settings.PostDayHours = chart->GetAllocationChartPostDayHours();
    settings.NoHints = chart->GetAllocationChartNoHints();
    TSetupTableSettingsGroup* setup = QuorvelConfigManager()->SetupTableSettingsGroup();
    settings.DayStart = setup->GetDefaultAM();
    settings.DayEnd = setup->GetDefaultPM();
    return settings;
}

TColor TCXSettings::StatusColour(int AIndex)
{
    const QString status = TChartStatuses::Status(AIndex);
    return status.isEmpty() ? clBlack : TChartStatuses::StatusColor(status);
}

TDateTime TCXSettings::MapTime(TDateTime ATime) const
{
    if (ProportionalDay)
        return ATime;
    const double day = std::floor(ATime.Value());
    const double ofDay = ATime.Value() - day;
    const auto timeOf = [](TDateTime A) { return A.Value() - std::floor(A.Value()); };
    // In fractions of a day: 08:00 to 18:00 with one extra hour each side gives a window of 07:00
    // to 19:00.
    const double start = timeOf(DayStart) - PreDayHours / 24.0;
    const double end = timeOf(DayEnd) + PostDayHours / 24.0;
    // An empty or reversed window cannot be stretched, so the time stays as it is.
    if (end <= start)
        return ATime;
    // Whole seconds, so that the window's own ends map exactly.
    const double seconds = std::round((ofDay - start) * 86400.0);
    const double window = std::round((end - start) * 86400.0);
    // Times before the window collapse onto this midnight and later ones onto the next, which
    // keeps them in order.
    if (seconds <= 0)
        return TDateTime(day);
    if (seconds >= window)
        return TDateTime(day + 1);
    // 13:00 in a window of 07:00 to 19:00 is 21600 of 43200 seconds, so it lands at midday.
    return TDateTime(day + seconds / window);
}

TColor TCXSettings::WeekdayBackground(TDateTime ADay) const
{
    // DayOfWeek gives 1 for Sunday, so 2, 4 and 6 are Monday, Wednesday and Friday.
    const int weekday = DayOfWeek(ADay);
    if (weekday == 1)
        return SundayBackground;
    return weekday % 2 == 0 ? MonWedFriBackground : TueThuSatBackground;
}

TColor TCXSettings::PriorityColour(int APrioritiser, TColor ANeutral)
{
    if (APrioritiser >= -999999 && APrioritiser <= -1)
        return TColor(255 | 192 << 8 | 192 << 16);
    if (APrioritiser >= 0 && APrioritiser <= 89)
        return TColor(255 | 255 << 8 | 128 << 16);
    if (APrioritiser >= 90 && APrioritiser <= 110)
        return ANeutral;
    if (APrioritiser >= 111 && APrioritiser <= 999999)
        return TColor(192 | 255 << 8 | 192 << 16);
    // Reached only beyond 999999 either way, as the ranges above leave no gaps.
    return clBlue;
}
