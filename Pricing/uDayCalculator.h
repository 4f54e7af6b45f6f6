#pragma once

#include "vcl/DateTime.h"

#include <QtGlobal>

#include <memory>
#include <vector>

// A set of day numbers 0..7 in one byte: 0 Sunday, 1 Monday ... 6 Saturday (7 unused).
class TDaySet
{
public:
    constexpr TDaySet() = default;
    constexpr TDaySet(std::initializer_list<int> ADays)
    {
        for (int d : ADays)
            Include(d);
    }
    constexpr bool Contains(int ADay) const { return ADay >= 0 && ADay <= 7 && (m_bits & (1u << ADay)) != 0; }
    constexpr void Include(int ADay)
    {
        if (ADay >= 0 && ADay <= 7)
            m_bits = quint8(m_bits | (1u << ADay));
    }
    constexpr void Exclude(int ADay)
    {
        if (ADay >= 0 && ADay <= 7)
            m_bits = quint8(m_bits & ~(1u << ADay));
    }
    constexpr bool IsEmpty() const { return m_bits == 0; }
    constexpr bool operator==(const TDaySet&) const = default;

private:
    quint8 m_bits = 0;
};

struct TChargeableDay
{
    TDateTime Date; // midnight
    bool Chargeable = true;
};

// Decides for each day of a hire whether it stays chargeable; a rule only ever frees days.
class TGraceDayRule
{
public:
    virtual ~TGraceDayRule();
    virtual void Reset() {}
    // ADayIndex is the 1-based position of the day in the hire.
    virtual bool IsChargeable(int ADayIndex, TDateTime ADate) = 0;
};

// Frees the days of the week in Days.
class TDayOfTheWeekGraceDayRule : public TGraceDayRule
{
public:
    bool IsChargeable(int ADayIndex, TDateTime ADate) override;

    TDaySet Days;
};

// Frees the whole dates from StartDate to EndDate, both included; the setters keep
// StartDate <= EndDate by moving the other end.
class TDateRangeGraceDayRule : public TGraceDayRule
{
public:
    bool IsChargeable(int ADayIndex, TDateTime ADate) override;

    TDateTime StartDate() const { return m_startDate; }
    TDateTime EndDate() const { return m_endDate; }
    void SetStartDate(TDateTime AValue);
    void SetEndDate(TDateTime AValue);

private:
    TDateTime m_startDate;
    TDateTime m_endDate;
};

// Frees day GraceDayIndex of every cycle of PeriodDayCount days, counted from the first day
// of the hire; a period or index below 1 frees nothing.
class TPeriodicGraceDayRule : public TGraceDayRule
{
public:
    void Reset() override { m_counter = 0; }
    bool IsChargeable(int ADayIndex, TDateTime ADate) override;

    int PeriodDayCount = 0;
    int GraceDayIndex() const { return m_graceDayIndex; }
    // Capped at PeriodDayCount, which is therefore set first.
    void SetGraceDayIndex(int AValue);

private:
    int m_graceDayIndex = 0;
    int m_counter = 0;
};

// Cuts a hire into calendar days from its start: the last part-day counts only when it
// exceeds the grace; rules can then free single days.
class TDayCalculator
{
public:
    enum TRuleKind : quint8 { rkDayOfTheWeek = 0, rkDateRange = 1, rkPeriodic = 2 };

    // The moments may come in either order. A grace outside 0..1499 minutes raises
    // EConvertError "Invalid argument to time encode" when the span has a part-day and is
    // not reversed; -1 (no grace given) counts as 0.
    void Calculate(int AGraceMinutes, TDateTime AStartDate, TDateTime AEndDate);
    int ChargeableDayCount() const;
    // nullptr for an unknown kind.
    static std::unique_ptr<TGraceDayRule> CreateRule(quint8 AKind);
    void ApplyRule(TGraceDayRule& ARule);

    TDateTime StartDate() const { return m_startDate; }
    TDateTime EndDate() const { return m_endDate; }
    const std::vector<TChargeableDay>& Days() const { return m_days; }

private:
    TDateTime m_startDate;
    TDateTime m_endDate;
    std::vector<TChargeableDay> m_days;
};
