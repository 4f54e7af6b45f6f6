#pragma once

#include "Common/qmClasses.h"
#include "Common/qmExceptions.h"
#include "vcl/DateTime.h"

VCL_DECLARE_EXCEPTION(EScheduleFrequencyIntervalCalculator, Exception)

// How often a schedule configuration bills; the index is what the configuration reads and
// writes, the name what it stores.
enum TScheduleFrequency { sfDaily, sfMonthly, sfWeekly, sfEndOfBooking };

// Computes the next date of a schedule from its configuration; the date arithmetic is shared
// with the server's billing run (Pricing/uScheduleDates.h).
class TScheduleFrequencyIntervalCalculator : public TQmComponent
{
    Q_OBJECT
public:
    explicit TScheduleFrequencyIntervalCalculator(TComponent* AOwner = nullptr) : TQmComponent(AOwner) {}

    // A base of 0 counts from today; any failure raises EScheduleFrequencyIntervalCalculator
    // "Unable to Calculate next  Date".
    TDateTime GetNextDate(int ADayValue, int AMonths, int AMinimumDays, TDateTime ABaseDate);

    virtual TDateTime CalculateNextDate(int ADayValue, int AMonths, int AMinimumDays, TDateTime ABaseDate) = 0;
    virtual TScheduleFrequency GetFrequency() const = 0;
};

// MONTHLY: a day of the month (or -1, its last day) every so many months.
class TMonthlyFrequencyIntervalCalculator : public TScheduleFrequencyIntervalCalculator
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TMonthlyFrequencyIntervalCalculator(TComponent* AOwner = nullptr)
        : TScheduleFrequencyIntervalCalculator(AOwner)
    {}

    TDateTime CalculateNextDate(int ADayValue, int AMonths, int AMinimumDays, TDateTime ABaseDate) override;
    TScheduleFrequency GetFrequency() const override { return sfMonthly; }
};

// DAILY: every so many days, each period ending at 23:59:59.
class TDailyFrequencyIntervalCalculator : public TScheduleFrequencyIntervalCalculator
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDailyFrequencyIntervalCalculator(TComponent* AOwner = nullptr)
        : TScheduleFrequencyIntervalCalculator(AOwner)
    {}

    TDateTime CalculateNextDate(int ADayValue, int AMonths, int AMinimumDays, TDateTime ABaseDate) override;
    TScheduleFrequency GetFrequency() const override { return sfDaily; }
};
