/*
 * Offers a colour kept in the database settings as a Qt property, whose accessors pass straight
 * through to the setting.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The dashboard widget's base colour (0x00BBGGRR).
class TDashboardConfigGroup : public TConfigGroup
{
    Q_OBJECT
    Q_PROPERTY(int dashboardColor READ dashboardColor WRITE setDashboardColor)
public:
    using TConfigGroup::TConfigGroup;

    // The default 16776960 is 0x00FFFF00: blue and green full, red none, which is cyan.
    QM_SETTING_RW(int, DashboardBaseColour, "DASHBOARD_BASE_COLOUR", QuorvelDBSettings, 16776960)
    int dashboardColor() const { return GetDashboardBaseColour(); }
    void setDashboardColor(int AValue) const { SetDashboardBaseColour(AValue); }
};
