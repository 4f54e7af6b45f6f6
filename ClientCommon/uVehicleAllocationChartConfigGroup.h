#pragma once

#include "Common/qmConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

#include <algorithm>

// The allocation chart's display options shared with the server side.
class TVehicleAllocationChartServerConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QString GetSectionName() override { return QStringLiteral("AllocChart"); }

    bool GetAllocationChartShowCaption() { return ReadBool(QStringLiteral("ALLOCATION_CHART_SHOW_CAPTION"), true); }
    bool GetAllocationChartProportionalDay() { return ReadBool(QStringLiteral("ALLOCATION_CHART_PROPORTIONAL_DAY"), false); }
    int GetAllocationChartPostDayHours() { return ReadInteger(QStringLiteral("ALLOCATION_CHART_POST_DAY_HOURS"), 1); }
    int GetAllocationChartPreDayHours() { return ReadInteger(QStringLiteral("ALLOCATION_CHART_PRE_DAY_HOURS"), 1); }
    bool GetAllocationChartNoHints() { return ReadBool(QStringLiteral("ALLOCATION_CHART_NO_HINTS"), false); }
    int GetAllocationChartHintDelay() { return ReadInteger(QStringLiteral("ALLOCATION_CHART_HINT_DELAY"), 1000); }
    // Registered by the client's subclass only.
    int GetAllocVehicleInterval() { return ReadInteger(QStringLiteral("AllocVehicleInterval"), 15); }

protected:
    void RegisterSettings() override
    {
        for (const char* key : {"ALLOCATION_CHART_SHOW_CAPTION", "ALLOCATION_CHART_PROPORTIONAL_DAY",
                                "ALLOCATION_CHART_POST_DAY_HOURS", "ALLOCATION_CHART_PRE_DAY_HOURS",
                                "ALLOCATION_CHART_NO_HINTS", "ALLOCATION_CHART_HINT_DELAY"})
            RegisterSetting(QString::fromLatin1(key), QuorvelDBSettings());
    }
};

class TVehicleAllocationChartConfigGroup : public TVehicleAllocationChartServerConfigGroup
{
    Q_OBJECT
public:
    using TVehicleAllocationChartServerConfigGroup::TVehicleAllocationChartServerConfigGroup;

    void SetAllocVehicleInterval(int AValue) { WriteInteger(QStringLiteral("AllocVehicleInterval"), AValue); }
    int GetAllocationChartRowHeight() { return ReadInteger(QStringLiteral("ALLOCATION_CHART_ROW_HEIGHT"), 1); }
    void SetAllocationChartRowHeight(int AValue) { WriteInteger(QStringLiteral("ALLOCATION_CHART_ROW_HEIGHT"), AValue); }
    // A stored value below 1 reads as 1.
    int GetAllocationChartDaysDisplayed()
    {
        return std::max(1, ReadInteger(QStringLiteral("ALLOCATION_CHART_DAYS_DISPLAYED"), 28));
    }
    void SetAllocationChartDaysDisplayed(int AValue)
    {
        WriteInteger(QStringLiteral("ALLOCATION_CHART_DAYS_DISPLAYED"), AValue);
    }

protected:
    void RegisterSettings() override
    {
        TVehicleAllocationChartServerConfigGroup::RegisterSettings();
        RegisterSetting(QStringLiteral("AllocVehicleInterval"), QuorvelIniSettings());
        RegisterSetting(QStringLiteral("ALLOCATION_CHART_ROW_HEIGHT"), QuorvelUserIniSettings());
        RegisterSetting(QStringLiteral("ALLOCATION_CHART_DAYS_DISPLAYED"), QuorvelUserIniSettings());
    }
};
