/*
 * Turns a hire into a list of dated days and counts those to be charged. Calculate comes first, as
 * it rebuilds the list and so discards what earlier rules freed. ApplyRule then only clears flags,
 * so several rules add up and a day freed twice is still taken off once.
 */
#include "Pricing/uDayCalculator.h"

namespace {
constexpr qint64 MSecsPerMinute = 60000;
constexpr qint64 MSecsPerHour = 60 * MSecsPerMinute;
constexpr qint64 MSecsPerDay = 24 * MSecsPerHour;
} // namespace

TGraceDayRule::~TGraceDayRule() = default;

bool TDayOfTheWeekGraceDayRule::IsChargeable(int, TDateTime ADate)
{
    // DayOfWeek counts from 1 for Sunday and the set from 0, so a Friday, 6, is looked up as 5.
    return !Days.Contains(DayOfWeek(ADate) - 1);
}

void TDateRangeGraceDayRule::SetStartDate(TDateTime AValue)
{
    m_startDate = AValue.DatePart();
    if (double(m_endDate) < double(m_startDate))
        m_endDate = m_startDate;
}

void TDateRangeGraceDayRule::SetEndDate(TDateTime AValue)
{
    m_endDate = AValue.DatePart();
    if (double(m_startDate) > double(m_endDate))
        m_startDate = m_endDate;
}

bool TDateRangeGraceDayRule::IsChargeable(int, TDateTime ADate)
{
    // Both ends are midnights, so the last day is included only because the dates passed in are
    // midnights too.
    return !(double(m_startDate) <= double(ADate) && double(ADate) <= double(m_endDate));
}

void TPeriodicGraceDayRule::SetGraceDayIndex(int AValue)
{
    m_graceDayIndex = AValue <= PeriodDayCount ? AValue : PeriodDayCount;
}

bool TPeriodicGraceDayRule::IsChargeable(int, TDateTime)
{
    if (PeriodDayCount < 1 || m_graceDayIndex < 1)
        return true;
    // The rule keeps its own count and ignores the day index, so it must be asked once per day, in
    // order. With a period of 7 and index 7 it frees days 7 and 14.
    ++m_counter;
    if (m_counter > PeriodDayCount)
        m_counter = 1;
    return m_counter != m_graceDayIndex;
}

void TDayCalculator::Calculate(int AGraceMinutes, TDateTime AStartDate, TDateTime AEndDate)
{
    const bool reversed = double(AStartDate) > double(AEndDate);
    m_startDate = reversed ? AEndDate : AStartDate;
    m_endDate = reversed ? AStartDate : AEndDate;
    // Whole milliseconds, so that a hire back exactly its grace late is never one day more
    // through the rounding of two doubles.
    const qint64 span = MilliSecondsBetween(m_startDate, m_endDate);
    qint64 days = span / MSecsPerDay;
    const qint64 remainder = span % MSecsPerDay;
    if (!reversed && remainder > 0) {
        // A booking without grace minutes passes -1.
        const int grace = AGraceMinutes == -1 ? 0 : AGraceMinutes;
        int hours = grace / 60;
        const int minutes = grace % 60;
        if (hours == 24)
            hours = 0;
        // Raises the time-encoding error for a grace out of range.
        EncodeTime(hours, minutes, 0, 0);
        // Strictly greater: at 3 days and 2 hours, a grace of 120 minutes leaves 3 days and one of
        // 119 makes 4.
        if (remainder > qint64(hours) * MSecsPerHour + qint64(minutes) * MSecsPerMinute)
            ++days;
    }
    m_days.assign(size_t(days), TChargeableDay{});
    // Days are dated from the start's date whatever its hour: 14:00 on the 10th to 14:00 on the
    // 12th gives the 10th and 11th.
    double d = m_startDate.DatePart();
    for (TChargeableDay& day : m_days) {
        day.Date = d;
        day.Chargeable = true;
        d += 1;
    }
}

int TDayCalculator::ChargeableDayCount() const
{
    int count = 0;
    for (const TChargeableDay& day : m_days)
        if (day.Chargeable)
            ++count;
    return count;
}

std::unique_ptr<TGraceDayRule> TDayCalculator::CreateRule(quint8 AKind)
{
    switch (AKind) {
    case rkDayOfTheWeek: return std::make_unique<TDayOfTheWeekGraceDayRule>();
    case rkDateRange: return std::make_unique<TDateRangeGraceDayRule>();
    case rkPeriodic: return std::make_unique<TPeriodicGraceDayRule>();
    default: return nullptr;
    }
}

void TDayCalculator::ApplyRule(TGraceDayRule& ARule)
{
    ARule.Reset();
    // Days already freed are asked about as well, which keeps a counting rule in step.
    for (size_t i = 0; i < m_days.size(); ++i)
        if (!ARule.IsChargeable(int(i) + 1, m_days[i].Date))
            m_days[i].Chargeable = false;
}
