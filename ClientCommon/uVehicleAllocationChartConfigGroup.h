/*
 * Declares the allocation chart's settings as typed entries with keys and defaults, kept in the
 * database, an ini store or the user's ini store. The base class holds the database options, and
 * the subclass adds those kept in ini stores. The vehicle interval spans both: the base reads it
 * by key, the subclass registers and writes it.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

#include <algorithm>

// The allocation chart's display options shared with the server side.
class TVehicleAllocationChartServerConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QString GetSectionName() override { return QStringLiteral("AllocChart"); }

    QM_SETTING_R(bool, AllocationChartShowCaption, "ALLOCATION_CHART_SHOW_CAPTION", QuorvelDBSettings, true)
    QM_SETTING_R(bool, AllocationChartProportionalDay, "ALLOCATION_CHART_PROPORTIONAL_DAY", QuorvelDBSettings, false)
    QM_SETTING_R(int, AllocationChartPostDayHours, "ALLOCATION_CHART_POST_DAY_HOURS", QuorvelDBSettings, 1)
    QM_SETTING_R(int, AllocationChartPreDayHours, "ALLOCATION_CHART_PRE_DAY_HOURS", QuorvelDBSettings, 1)
    QM_SETTING_R(bool, AllocationChartNoHints, "ALLOCATION_CHART_NO_HINTS", QuorvelDBSettings, false)
    QM_SETTING_R(int, AllocationChartHintDelay, "ALLOCATION_CHART_HINT_DELAY", QuorvelDBSettings, 1000)
    // Registered by the client's subclass only, so this class alone cannot read it.
    int GetAllocVehicleInterval() { return ReadInteger(QStringLiteral("AllocVehicleInterval"), 15); }
};

class TVehicleAllocationChartConfigGroup : public TVehicleAllocationChartServerConfigGroup
{
    Q_OBJECT
public:
    using TVehicleAllocationChartServerConfigGroup::TVehicleAllocationChartServerConfigGroup;

private:
    // Key and default repeat those in the base class's GetAllocVehicleInterval, which callers read
    // through, so change both together.
    QM_SETTING(int, AllocVehicleInterval, "AllocVehicleInterval", QuorvelIniSettings, 15)

public:
    void SetAllocVehicleInterval(int AValue) const { AllocVehicleIntervalSetting.Set(AValue); }
    QM_SETTING_RW(int, AllocationChartRowHeight, "ALLOCATION_CHART_ROW_HEIGHT", QuorvelUserIniSettings, 1)
    QM_SETTING(int, AllocationChartDaysDisplayed, "ALLOCATION_CHART_DAYS_DISPLAYED", QuorvelUserIniSettings, 28)
    // A stored value below 1 reads as 1.
    int GetAllocationChartDaysDisplayed() const { return std::max(1, AllocationChartDaysDisplayedSetting.Get()); }
    // Stores the value unchanged; the lower limit applies on reading, so 0 is stored as 0 and read
    // as 1.
    void SetAllocationChartDaysDisplayed(int AValue) const { AllocationChartDaysDisplayedSetting.Set(AValue); }
};
