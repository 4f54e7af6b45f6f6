#include "uScheduleFrequencyIntervalCalculator.h"

#include <QScopeGuard>

#include <cmath>

namespace {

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

}  // namespace

TDateTime TScheduleFrequencyIntervalCalculator::GetNextDate(int ADayValue, int AMonths, int AMinimumDays,
                                                            TDateTime ABaseDate)
{
    if (double(ABaseDate) == 0)
        ABaseDate = Date();
    ++m_depth;
    const auto leave = qScopeGuard([this] { --m_depth; });
    try
    {
        if (m_depth > MaxRepetitions)
            throw EScheduleFrequencyIntervalCalculator(QStringLiteral("Too many repetitions"));
        return CalculateNextDate(ADayValue, AMonths, AMinimumDays, ABaseDate);
    }
    catch (const std::exception&)
    {
        throw EScheduleFrequencyIntervalCalculator(QStringLiteral("Unable to Calculate next  Date"));
    }
}

TDateTime TMonthlyFrequencyIntervalCalculator::CalculateNextDate(int ADayValue, int AMonths, int AMinimumDays,
                                                                 TDateTime ABaseDate)
{
    int y, m, d;
    DecodeDate(ABaseDate, y, m, d);
    TDateTime candidate = (ADayValue == -1 || DaysInAMonth(y, m) < ADayValue) ? LastDayOfMonth(ABaseDate)
                                                                            : AtEndOfDay(EncodeDate(y, m, ADayValue));
    if (double(candidate) <= double(ABaseDate))
        candidate = IncMonth(candidate, AMonths);
    if (ADayValue == -1)
        candidate = LastDayOfMonth(candidate);
    if (AMinimumDays > 0 && std::trunc(std::fabs(double(candidate) - double(ABaseDate))) < AMinimumDays)
        return GetNextDate(ADayValue, AMonths, AMinimumDays, candidate);
    return candidate;
}

TDateTime TDailyFrequencyIntervalCalculator::CalculateNextDate(int ADayValue, int, int, TDateTime ABaseDate)
{
    int h, n, s, ms;
    DecodeTime(ABaseDate, h, n, s, ms);
    if (h == 23 && n == 59 && s == 59)
        ABaseDate = TDateTime(std::trunc(double(ABaseDate)) + 1);
    return AtEndOfDay(TDateTime(double(ABaseDate) + ADayValue - 1));
}
