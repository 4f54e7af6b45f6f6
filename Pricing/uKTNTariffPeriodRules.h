#pragma once

#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One specific period as the rules read it: days 0 Sunday .. 6 Saturday, times of day.
struct TKTNSpecificPeriodShape
{
    QString Key;
    QString Title;
    std::optional<int> StartDow, EndDow;
    std::optional<TDateTime> StartTime, EndTime;
    int MinsTolerance = 0;

    bool HasDays() const { return StartDow && EndDow; }
    bool HasTimes() const { return StartTime && EndTime; }
};

// One daily band of an item: the first day count it covers and its amount.
struct TKTNDailyBand
{
    int StartPeriod = 0;
    Currency AmountPerUnit;
    bool AmountFixed = false;
};

// The broker network's rules for hire days, specific periods and daily bands. They read no
// data, so that the client's quote window and the server's booking quotes share them.
class TKTNTariffPeriodRules
{
public:
    // The network's own count: whole days plus one for any part-day; under a day 0 for
    // equal moments, else 1. The end is moved back by the grace first.
    static int CalculateDays(int AGraceMinutes, TDateTime AStart, TDateTime AEnd);
    // 0 Sunday, 1 Monday ... 6 Saturday.
    static int DayOfWeekIndex(TDateTime ADate);
    // Times of day only, both ends of the tolerance window included; no wrap at midnight.
    static bool TimeMatches(int AToleranceMinutes, TDateTime APeriodTime, TDateTime AActual);
    static bool PeriodMatches(const TKTNSpecificPeriodShape& APeriod, TDateTime AStart, TDateTime AEnd);
    // The index of the period that covers the hire, -1 for none: periods with days and times
    // first, then times only, then days only, each pass in the given order. With AAllowedKeys
    // a period whose key is not in it is skipped.
    static int FindSpecificPeriod(const std::vector<TKTNSpecificPeriodShape>& APeriods, const QStringList* AAllowedKeys,
                                  TDateTime AStart, TDateTime AEnd);
    // The amount text of the band with the largest start not above ADays (the first such band
    // in the given order); empty when there is none.
    static QString GetDailyAmount(const std::vector<TKTNDailyBand>& ABands, int ADays);
};
