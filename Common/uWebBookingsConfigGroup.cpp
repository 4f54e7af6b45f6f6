/*
 * Converts the stored opening and closing texts into a week of times and back. Both directions
 * walk days 1 to 7 and let DaySettings pick the pair of settings, so the Monday-first day number
 * is the index they share.
 */
#include "Common/uWebBookingsConfigGroup.h"

#include "vcl/DateTimeFormat.h"
#include "vcl/Exceptions.h"

#include <cmath>

namespace {

void CheckDay(int ADay)
{
    if (ADay < 1 || ADay > 7)
        throw EInvalidArgument(QStringLiteral("Day %1 is not a day of the week").arg(ADay));
}

// Keeps the fraction of the day and drops the date: 45000.375 becomes 0.375, which is 09:00.
// Because floor rounds down, a negative value also lands between 0 and 1.
TDateTime TimeOfDay(TDateTime AValue)
{
    return TDateTime(AValue.Value() - std::floor(AValue.Value()));
}

} // namespace

TOperatingHours& TWeeklyOperatingHours::GetDay(int ADay)
{
    // Must come before the lookup, as the array's operator[] checks no range.
    CheckDay(ADay);
    return m_days[std::size_t(ADay - 1)];
}

const TOperatingHours& TWeeklyOperatingHours::GetDay(int ADay) const
{
    CheckDay(ADay);
    return m_days[std::size_t(ADay - 1)];
}

std::pair<const TConfigSetting<QString>*, const TConfigSetting<QString>*> TWebBookingsConfigGroup::DaySettings(
    int ADay) const
{
    switch (ADay) {
    case 1: return {&MondayOpeningSetting, &MondayClosingSetting};
    case 2: return {&TuesdayOpeningSetting, &TuesdayClosingSetting};
    case 3: return {&WednesdayOpeningSetting, &WednesdayClosingSetting};
    case 4: return {&ThursdayOpeningSetting, &ThursdayClosingSetting};
    case 5: return {&FridayOpeningSetting, &FridayClosingSetting};
    case 6: return {&SaturdayOpeningSetting, &SaturdayClosingSetting};
    // Takes 7 and any other number, so callers must keep to 1..7, as both loops below do.
    default: return {&SundayOpeningSetting, &SundayClosingSetting};
    }
}

void TWebBookingsConfigGroup::GetOperatingHours(TWeeklyOperatingHours& AHours) const
{
    for (int day = 1; day <= 7; ++day) {
        const auto [opening, closing] = DaySettings(day);
        // Stored before the closing text is parsed, so a bad closing text leaves this day with its
        // new opening time.
        AHours.GetDay(day).OpeningTime = TimeOfDay(StrToTime(opening->Get()));
        AHours.GetDay(day).ClosingTime = TimeOfDay(StrToTime(closing->Get()));
    }
}

void TWebBookingsConfigGroup::SetOperatingHours(const TWeeklyOperatingHours& AHours) const
{
    // In VCL pictures "nn" is minutes. Seconds are not written: 17:30:45 is stored as 17:30.
    const QString picture = QStringLiteral("hh:nn");
    for (int day = 1; day <= 7; ++day) {
        const auto [opening, closing] = DaySettings(day);
        opening->Set(FormatDateTime(picture, AHours.GetDay(day).OpeningTime));
        closing->Set(FormatDateTime(picture, AHours.GetDay(day).ClosingTime));
    }
}
