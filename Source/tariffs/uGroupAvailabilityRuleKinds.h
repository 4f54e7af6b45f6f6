#pragma once

#include "Common/qmComponentManager.h"
#include "Common/uWebBookingsConfigGroup.h"
#include "vcl/DateTime.h"

#include <QVariant>

#include <functional>
#include <optional>

VCL_DECLARE_EXCEPTION(ERulesManager, Exception)

// A condition a hire has to meet for an availability status.
class TRule : public TComponent
{
    Q_OBJECT
public:
    using TComponent::TComponent;

    // An empty value always passes; otherwise the measured number has to reach the value.
    // A value that is not a number raises the variant conversion error.
    virtual bool IsValid(const QVariant& ARuleValue, TDateTime APickupDate, TDateTime AReturnDate) = 0;

protected:
    static bool IsEmptyValue(const QVariant& ARuleValue);
};

// Kind 1: the whole days between pick-up and return.
class TRuleMinDuration : public TRule
{
    Q_OBJECT
public:
    using TRule::TRule;
    bool IsValid(const QVariant& ARuleValue, TDateTime APickupDate, TDateTime AReturnDate) override;
};

// Kind 2: the opening-hour minutes from now until the pick-up.
class TRuleMinNotice : public TRule
{
    Q_OBJECT
public:
    using TRule::TRule;
    bool IsValid(const QVariant& ARuleValue, TDateTime APickupDate, TDateTime AReturnDate) override;
    // The weekly opening hours are read once, on the first call.
    int MinutesOfNotice(TDateTime APickupDate);

private:
    const TWeeklyOperatingHours& Hours();
    std::optional<TWeeklyOperatingHours> m_hours;
};

// Owns one object of each rule kind, made on first use and kept until shutdown.
class TRulesManager : public TQmComponentManager
{
    Q_OBJECT
public:
    explicit TRulesManager(TComponent* AOwner = nullptr);

    static TRulesManager* GetInstance();
    // The rule of kind 1 or 2; nullptr for any other kind.
    TRule* GetRule(int AKind);

    // The current moment the notice is counted from.
    static std::function<TDateTime()>& Clock();
    // Where the weekly opening hours come from: the web-bookings settings.
    static std::function<void(TWeeklyOperatingHours&)>& OperatingHoursSource();

private:
    TRuleMinDuration* m_minDuration = nullptr;
    TRuleMinNotice* m_minNotice = nullptr;
};
