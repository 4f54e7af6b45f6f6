/*
 * Declares a configuration group with a single int setting through QM_SETTING_RW, and inherits its
 * base's constructors.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The billing-schedule offset.
class TSchedulesConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QM_SETTING_RW(int, BillingScheduleDelayOffset, "BillingScheduleDelayOffset", QuorvelDBSettings, 0)
};
