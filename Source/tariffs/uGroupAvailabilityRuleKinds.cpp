/*
 * Decides whether a booking meets a minimum duration in days or a minimum notice in opening
 * minutes. TRulesManager hands out one rule object per kind, and the notice rule takes the current
 * time and the opening hours from the manager's replaceable functions.
 */
#include "Source/tariffs/uGroupAvailabilityRuleKinds.h"

#include "Common/uQuorvelConfigManager.h"
#include "vcl/Variants.h"

#include <cmath>

namespace {

// Whole minutes from A to B, 0 when B is not later. The difference is taken to the
// millisecond first, so that float noise in the day fractions cannot lose a minute.
int MinutesBetweenMoments(double A, double B)
{
    if (B <= A)
        return 0;
    const qint64 ms = std::llround((B - A) * 86400000.0);
    return int(ms / 60000);
}

double TimeOfDay(TDateTime AValue)
{
    return AValue.Value() - std::floor(AValue.Value());
}

} // namespace

bool TRule::IsEmptyValue(const QVariant& ARuleValue)
{
    if (VarIsEmpty(ARuleValue) || VarIsNull(ARuleValue))
        return true;
    return VarIsStr(ARuleValue) && ARuleValue.toString().trimmed().isEmpty();
}

bool TRuleMinDuration::IsValid(const QVariant& ARuleValue, TDateTime APickupDate, TDateTime AReturnDate)
{
    if (IsEmptyValue(ARuleValue))
        return true;
    // Counts full 24-hour spans, not calendar days: 2.9 days count as 2 and fail a minimum of 3.
    const double days = std::trunc(std::fabs(AReturnDate.Value() - APickupDate.Value()));
    return days >= VarAsDouble(ARuleValue);
}

bool TRuleMinNotice::IsValid(const QVariant& ARuleValue, TDateTime APickupDate, TDateTime)
{
    if (IsEmptyValue(ARuleValue))
        return true;
    return MinutesOfNotice(APickupDate) >= VarAsDouble(ARuleValue);
}

const TWeeklyOperatingHours& TRuleMinNotice::Hours()
{
    if (!m_hours) {
        TWeeklyOperatingHours hours;
        TRulesManager::OperatingHoursSource()(hours);
        // The hours are stored only after the source has returned, so a source that throws is
        // asked again next time. Once stored they stay for the life of the rule, and later changes
        // to the hours are not seen.
        m_hours = hours;
    }
    return *m_hours;
}

int TRuleMinNotice::MinutesOfNotice(TDateTime APickupDate)
{
    const TWeeklyOperatingHours& hours = Hours();
    const double now = TRulesManager::Clock()().Value();
    const double today = std::floor(now);
    const double pickupDay = std::floor(APickupDate.Value());
    const double pickup = APickupDate.Value();
    const TOperatingHours& todays = hours.GetDay(DayOfTheWeek(today));
    const double close = today + TimeOfDay(todays.ClosingTime);
    // On the same day notice ends at the pick-up or at closing, whichever is earlier. At 10:00
    // with closing at 17:00, a 15:00 pick-up has 300 minutes and a 19:00 one has 420.
    if (pickupDay == today)
        return close >= pickup ? MinutesBetweenMoments(now, pickup) : MinutesBetweenMoments(now, close);
    // A pick-up on an earlier day has no notice left, rather than counting today's hours.
    if (pickupDay < today)
        return 0;
    // Adds the rest of today, the pick-up day from opening, and the full days between. Monday
    // 15:00 to Wednesday 10:00, with hours of 9:00 to 17:00, gives 120 + 60 + 480 = 660. After
    // closing, today adds 0, as does a pick-up before opening.
    int minutes = MinutesBetweenMoments(now, close);
    const TOperatingHours& pickupHours = hours.GetDay(DayOfTheWeek(pickupDay));
    minutes += MinutesBetweenMoments(pickupDay + TimeOfDay(pickupHours.OpeningTime), pickup);
    for (double d = today + 1; d < pickupDay; d += 1) {
        const TOperatingHours& day = hours.GetDay(DayOfTheWeek(d));
        minutes +=
            int(std::llround(std::fabs(TimeOfDay(day.ClosingTime) - TimeOfDay(day.OpeningTime)) * 86400000.0) / 60000);
    }
    return minutes;
}

TRulesManager::TRulesManager(TComponent* AOwner)
    : TQmComponentManager(AOwner, staticMetaObject, [](const QString& AMessage) { throw ERulesManager(AMessage); })
{}

TRulesManager* TRulesManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TRulesManager>();
}

TRule* TRulesManager::GetRule(int AKind)
{
    switch (AKind) {
    case 1:
        // Each rule is created on first request and reused, which is what keeps the notice rule's
        // loaded hours between calls.
        if (!m_minDuration)
            m_minDuration = new TRuleMinDuration(this);
        return m_minDuration;
    case 2:
        if (!m_minNotice)
            m_minNotice = new TRuleMinNotice(this);
        return m_minNotice;
    default: return nullptr;
    }
}

std::function<TDateTime()>& TRulesManager::Clock()
{
    // Returned by reference, so assigning to the result replaces the clock for every later notice
    // calculation.
    static std::function<TDateTime()> clock = [] { return ::Now(); };
    return clock;
}

std::function<void(TWeeklyOperatingHours&)>& TRulesManager::OperatingHoursSource()
{
    // A replacement has to be in place before the notice rule first reads its hours, since that
    // rule does not ask again.
    static std::function<void(TWeeklyOperatingHours&)> source = [](TWeeklyOperatingHours& AHours) {
        QuorvelConfigManager()->WebBookingsConfigGroup()->GetOperatingHours(AHours);
    };
    return source;
}
