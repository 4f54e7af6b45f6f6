/*
 * Declares two mileage settings kept in the database repository: the unit as a quint8 that starts
 * at 0, and whether conversion is allowed, true by default.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The mileage unit.
class TMeasurementConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QM_SETTING_RW(quint8, MeasurementMileageUnit, "MEASUREMENT_MILEAGE_UNIT", QuorvelDBSettings, quint8(0))
    QM_SETTING_RW(bool, MeasurementMileageAllowConversion, "MEASUREMENT_MILEAGE_ALLOW_CONVERSION", QuorvelDBSettings,
                  true)
};
