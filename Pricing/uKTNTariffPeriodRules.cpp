/*
 * Counts the days of a hire, finds the specific period its start and end fall in, and picks the
 * daily band for a day count. FindSpecificPeriod tries the periods through PeriodMatches, which
 * settles weekdays with DayOfWeekIndex and clock times with TimeMatches. Nothing is kept between
 * calls, so the functions can be used in any order.
 */
#include "Pricing/uKTNTariffPeriodRules.h"

#include "Pricing/uKTNTariffPriceAmountInterpreter.h"

#include <cstdlib>

namespace {

constexpr qint64 MsPerDay = 86400000;

// The time of day in whole milliseconds, so that window ends compare without float noise.
qint64 MsOfDay(TDateTime AValue)
{
    const QTime t = AValue.TimePart().ToQTime();
    return t.isValid() ? t.msecsSinceStartOfDay() : 0;
}

} // namespace

int TKTNTariffPeriodRules::CalculateDays(int AGraceMinutes, TDateTime AStart, TDateTime AEnd)
{
    const qint64 span = std::llabs(MilliSecondsBetween(AStart, IncMinute(AEnd, -AGraceMinutes)));
    // Equality is tested on the moments as given, before the grace: a ten-minute hire with ten
    // minutes of grace has a span of 0 and still counts 1 day.
    if (span < MsPerDay)
        return CompareDateTime(AStart, AEnd) == 0 ? 0 : 1;
    // Monday 10:00 to Wednesday 10:30 is 3 days without grace and exactly 2 with a grace of 30
    // minutes.
    return int(span / MsPerDay + (span % MsPerDay > 0 ? 1 : 0));
}

int TKTNTariffPeriodRules::DayOfWeekIndex(TDateTime ADate)
{
    const int iso = DayOfTheWeek(ADate);
    return iso == 7 ? 0 : iso;
}

bool TKTNTariffPeriodRules::TimeMatches(int AToleranceMinutes, TDateTime APeriodTime, TDateTime AActual)
{
    const qint64 period = MsOfDay(APeriodTime);
    const qint64 actual = MsOfDay(AActual);
    if (AToleranceMinutes <= 0)
        return period == actual;
    const qint64 window = qint64(AToleranceMinutes) * 60000;
    return actual >= period - window && actual <= period + window;
}

bool TKTNTariffPeriodRules::PeriodMatches(const TKTNSpecificPeriodShape& APeriod, TDateTime AStart, TDateTime AEnd)
{
    // A period without days or times sets no condition and would otherwise reach the final return
    // and match every hire.
    if (!APeriod.HasDays() && !APeriod.HasTimes())
        return false;
    const qint64 wholeDays = DaysBetween(AStart, AEnd);
    if (APeriod.HasDays()) {
        // Weekdays repeat, so without the limit a Friday to Monday period would also match the
        // Monday ten days later.
        if (wholeDays >= 7 || DayOfWeekIndex(AStart) != *APeriod.StartDow || DayOfWeekIndex(AEnd) != *APeriod.EndDow)
            return false;
    }
    if (APeriod.HasTimes()) {
        // With times alone, 09:00 to 17:00 would otherwise also match a hire ending at 17:00 the
        // next day.
        if (!APeriod.HasDays() && wholeDays >= 1)
            return false;
        return TimeMatches(APeriod.MinsTolerance, *APeriod.StartTime, AStart)
               && TimeMatches(APeriod.MinsTolerance, *APeriod.EndTime, AEnd);
    }
    return true;
}

int TKTNTariffPeriodRules::FindSpecificPeriod(const std::vector<TKTNSpecificPeriodShape>& APeriods,
                                              const QStringList* AAllowedKeys, TDateTime AStart, TDateTime AEnd)
{
    enum Pass { DaysAndTimes, TimesOnly, DaysOnly };
    for (Pass pass : {DaysAndTimes, TimesOnly, DaysOnly}) {
        for (size_t i = 0; i < APeriods.size(); ++i) {
            const TKTNSpecificPeriodShape& p = APeriods[i];
            const bool inPass = (pass == DaysAndTimes && p.HasDays() && p.HasTimes())
                                || (pass == TimesOnly && p.HasTimes() && !p.HasDays())
                                || (pass == DaysOnly && p.HasDays() && !p.HasTimes());
            if (!inPass)
                continue;
            // A null list means no restriction, while an empty list rules out every period.
            if (AAllowedKeys && !AAllowedKeys->contains(p.Key, Qt::CaseInsensitive))
                continue;
            if (PeriodMatches(p, AStart, AEnd))
                return int(i);
        }
    }
    return -1;
}

QString TKTNTariffPeriodRules::GetDailyAmount(const std::vector<TKTNDailyBand>& ABands, int ADays)
{
    // With bands from 1, 3 and 7, five days tries 5, then 4, and stops at band 3.
    for (int n = ADays; n >= 1; --n)
        for (const TKTNDailyBand& band : ABands)
            if (band.StartPeriod == n)
                return TKTNTariffPriceAmountInterpreter::FormatAmount(band.AmountFixed, band.AmountPerUnit);
    return QString();
}
