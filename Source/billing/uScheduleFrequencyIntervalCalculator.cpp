/*
 * Wraps the shared schedule date functions: GetNextDate settles the base date, calls the
 * subclass's CalculateNextDate and replaces a standard exception with one fixed message.
 */
#include "uScheduleFrequencyIntervalCalculator.h"

#include "Pricing/uScheduleDates.h"

TDateTime TScheduleFrequencyIntervalCalculator::GetNextDate(int ADayValue, int AMonths, int AMinimumDays,
                                                            TDateTime ABaseDate)
{
    // The default is applied here, so a direct call to CalculateNextDate passes 0 on unchanged.
    if (double(ABaseDate) == 0)
        ABaseDate = Date();
    try {
        return CalculateNextDate(ADayValue, AMonths, AMinimumDays, ABaseDate);
    } catch (const std::exception&) {
        throw EScheduleFrequencyIntervalCalculator(QStringLiteral("Unable to Calculate next  Date"));
    }
}

TDateTime TMonthlyFrequencyIntervalCalculator::CalculateNextDate(int ADayValue, int AMonths, int AMinimumDays,
                                                                 TDateTime ABaseDate)
{
    return MonthlyScheduleNextDate(ADayValue, AMonths, AMinimumDays, ABaseDate);
}

// Months and minimum days have no effect on a daily schedule.
TDateTime TDailyFrequencyIntervalCalculator::CalculateNextDate(int ADayValue, int, int, TDateTime ABaseDate)
{
    return DailyScheduleNextDate(ADayValue, ABaseDate);
}
