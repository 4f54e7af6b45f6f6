#pragma once

#include "vcl/DateTime.h"

#include <QString>

#include <optional>

// The dates of billing schedules, shared by the client's schedule calculators and the server's
// billing run so that both compute the same periods. Every period ends at 23:59:59 of its last
// day; a base at 23:59:59 is the end of the previous period.

// When the period after ABase begins: the next day at 00:00 when ABase ends a period, else ABase.
TDateTime SchedulePeriodStart(TDateTime ABase);

// DAILY: ADays days from the base (the day after a period's end), ending at 23:59:59.
TDateTime DailyScheduleNextDate(int ADays, TDateTime ABase);

// MONTHLY up to day ADay of the month (-1 the last day) every AMonths months; a period shorter
// than AMinimumDays (when above 0) runs on to the next candidate. Raises Exception for a date
// that cannot be made, or when the minimum cannot be met within a bounded number of steps.
TDateTime MonthlyScheduleNextDate(int ADay, int AMonths, int AMinimumDays, TDateTime ABase);

// MONTHLY by calendar months (interval -2): one month from the base, ending the day before the
// same day of the next month, or on the next month's last day when it has no such day.
TDateTime CalendarMonthlyScheduleNextDate(TDateTime ABase);

// WEEKLY on weekday AWeekday (1 Sunday to 7 Saturday): the next such day not before the base
// whose end is later than the base.
TDateTime WeeklyScheduleNextDate(int AWeekday, TDateTime ABase);

// The end of the period that starts after ABase under a configuration's FREQUENCY, INTERVAL,
// DURATION and MINIMUM_SCHEDULE_DAYS; nothing for END_OF_BOOKING, which the final invoice
// bills. Raises Exception for an unknown frequency or values it cannot use.
std::optional<TDateTime> ScheduleNextDate(const QString& AFrequency, int AInterval, int ADuration, int AMinimumDays,
                                          TDateTime ABase);

// Whether the next billing run bills a schedule: not on hold, closed or in error (states 5, 6
// and 7), due no later than the booking's required check-in and, when ATestNextDate, billing up
// to no later than it either.
bool ScheduleWillRun(int AState, TDateTime AScheduleDate, TDateTime ANextDate, TDateTime ARequiredCheckIn,
                     bool ATestNextDate = true);
