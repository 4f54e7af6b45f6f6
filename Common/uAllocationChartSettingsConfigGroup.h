/*
 * Declares the chart's settings, some kept in the database and one in the ini settings, and
 * derives the effective chart type from two of them.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The allocation chart's service mode and display options.
class TAllocationChartSettingsConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QString GetSectionName() override { return QStringLiteral("ALLOC"); }

    QM_SETTING_R(int, AllocationChartServiceMode, "ALLOCATION_CHART_SERVICE_MODE", QuorvelDBSettings, 2)
    QM_SETTING(quint8, AllocChartType, "ALLOC_CHART_TYPE", QuorvelDBSettings, quint8(1))
    QM_SETTING_RW(quint8, AllocationChartModelNameType, "ALLOCATION_CHART_MODEL_NAME_TYPE", QuorvelDBSettings,
                  quint8(0))
    QM_SETTING_RW(bool, AllocationChartUseManageSites, "ALLOCATION_CHART_USE_MANAGE_SITES", QuorvelDBSettings, false)
    QM_SETTING_R(QString, AllocationChartSupportEmailAddress, "ALLOCATION_CHART_SUPPORT_EMAIL_ADDRESS",
                 QuorvelDBSettings, "support@quorvel.example")
    QM_SETTING_R(bool, AllocationChartAllowBestFit, "ALLOCATION_CHART_ALLOW_BEST_FIT", QuorvelIniSettings, false)

    // The service mode less one when it is not 0, else the stored chart type.
    quint8 GetAllocChartType() const
    {
        // A mode of 3 gives type 2, whatever is stored; a mode of 0 gives the stored type. The
        // cast wraps, so a negative mode would give a large value.
        const int mode = GetAllocationChartServiceMode();
        return mode != 0 ? quint8(mode - 1) : AllocChartTypeSetting.Get();
    }
    // Writes only the stored type, so GetAllocChartType does not reflect it while the service mode
    // is other than 0.
    void SetAllocChartType(quint8 AValue) const { AllocChartTypeSetting.Set(AValue); }
};
