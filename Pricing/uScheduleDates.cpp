/*
 * Works out when billing periods end and whether a schedule is due. ScheduleNextDate cleans up the
 * frequency text, checks the numbers and hands over to the daily, weekly or monthly calculation,
 * whose results all carry the time 23:59:59. SchedulePeriodStart recognises that time, so the end
 * of one period can be passed back as the base of the next. Nothing is kept between calls.
 */
#include "uScheduleDates.h"

#include "vcl/Exceptions.h"

#include <cmath>

namespace {

// Minimum days longer than what the periods can give would repeat without end.
constexpr int MaxRepetitions = 120;

TDateTime AtEndOfDay(TDateTime ADate)
{
    return TDateTime(std::trunc(double(ADate))) + EncodeTime(23, 59, 59, 0);
}

TDateTime LastDayOfMonth(TDateTime ADate)
{
    int y, m, d;
    DecodeDate(ADate, y, m, d);
    return AtEndOfDay(EncodeDate(y, m, DaysInAMonth(y, m)));
}

bool IsEndOfDay(TDateTime ADate)
{
    int h, n, s, ms;
    DecodeTime(ADate, h, n, s, ms);
    return h == 23 && n == 59 && s == 59;
}

} // namespace

TDateTime SchedulePeriodStart(TDateTime ABase)
{
    return IsEndOfDay(ABase) ? TDateTime(std::trunc(double(ABase)) + 1) : ABase;
}

TDateTime DailyScheduleNextDate(int ADays, TDateTime ABase)
{
    // The start day counts as the first of ADays, hence the minus 1: a base of 31 March 23:59:59
    // with 7 days starts on 1 April and ends on 7 April.
    return AtEndOfDay(TDateTime(double(SchedulePeriodStart(ABase)) + ADays - 1));
}

TDateTime MonthlyScheduleNextDate(int ADay, int AMonths, int AMinimumDays, TDateTime ABase)
{
    TDateTime base = ABase;
    for (int step = 0; step < MaxRepetitions; ++step) {
        int y, m, d;
        DecodeDate(base, y, m, d);
        TDateTime candidate =
            (ADay == -1 || DaysInAMonth(y, m) < ADay) ? LastDayOfMonth(base) : AtEndOfDay(EncodeDate(y, m, ADay));
        // With day 15 and a base of 15 March 23:59:59 the candidate equals the base, so it moves
        // on to 15 April.
        if (double(candidate) <= double(base))
            candidate = IncMonth(candidate, AMonths);
        // IncMonth keeps the day number, so 30 April would become 30 May; this pulls it to 31 May.
        if (ADay == -1)
            candidate = LastDayOfMonth(candidate);
        // The next round measures from the rejected candidate, not from ABase.
        if (AMinimumDays > 0 && std::trunc(std::fabs(double(candidate) - double(base))) < AMinimumDays) {
            base = candidate;
            continue;
        }
        return candidate;
    }
    throw Exception(QStringLiteral("Too many repetitions"));
}

TDateTime CalendarMonthlyScheduleNextDate(TDateTime ABase)
{
    // A start of 1 February gives 1 March and ends the day before; a start of 31 January gives a
    // shorter February date and ends on that.
    const TDateTime start = TDateTime(std::trunc(double(SchedulePeriodStart(ABase))));
    const TDateTime same = IncMonth(start, 1);
    int y, m, d, ny, nm, nd;
    DecodeDate(start, y, m, d);
    DecodeDate(same, ny, nm, nd);
    // A month without the start's day ends on its last day.
    return AtEndOfDay(nd < d ? same : TDateTime(double(same) - 1));
}

TDateTime WeeklyScheduleNextDate(int AWeekday, TDateTime ABase)
{
    if (AWeekday < 1 || AWeekday > 7)
        throw Exception(QStringLiteral("Invalid day of the week %1").arg(AWeekday));
    TDateTime day = AtEndOfDay(ABase);
    // Only a base already at the end of its day skips that day.
    if (double(day) <= double(ABase))
        day = TDateTime(double(day) + 1);
    while (DayOfWeek(day) != AWeekday)
        day = TDateTime(double(day) + 1);
    return day;
}

std::optional<TDateTime> ScheduleNextDate(const QString& AFrequency, int AInterval, int ADuration, int AMinimumDays,
                                          TDateTime ABase)
{
    const QString frequency = AFrequency.trimmed().toUpper();
    if (frequency == QLatin1String("END_OF_BOOKING"))
        return std::nullopt;
    // AInterval changes meaning with the frequency: a number of days, a weekday, or a day of the
    // month with -1 and -2 as special cases.
    if (frequency == QLatin1String("DAILY")) {
        if (AInterval < 1)
            throw Exception(QStringLiteral("Invalid Interval"));
        return DailyScheduleNextDate(AInterval, ABase);
    }
    if (frequency == QLatin1String("WEEKLY"))
        return WeeklyScheduleNextDate(AInterval, ABase);
    if (frequency == QLatin1String("MONTHLY")) {
        if (AInterval == -2)
            return CalendarMonthlyScheduleNextDate(ABase);
        if (AInterval == 0 || AInterval < -1 || AInterval > 31)
            throw Exception(QStringLiteral("Invalid Interval"));
        if (ADuration < 1)
            throw Exception(QStringLiteral("Invalid Duration"));
        return MonthlyScheduleNextDate(AInterval, ADuration, AMinimumDays, ABase);
    }
    throw Exception(QStringLiteral("Unknown billing frequency \"%1\"").arg(AFrequency));
}

bool ScheduleWillRun(int AState, TDateTime AScheduleDate, TDateTime ANextDate, TDateTime ARequiredCheckIn,
                     bool ATestNextDate)
{
    // 5 ON HOLD, 6 CLOSED, 7 EVENT ERROR.
    if (AState == 5 || AState == 6 || AState == 7)
        return false;
    if (AScheduleDate.Value() > ARequiredCheckIn.Value())
        return false;
    if (ATestNextDate && ANextDate.Value() > ARequiredCheckIn.Value())
        return false;
    return true;
}
