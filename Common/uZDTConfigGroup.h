/*
 * Holds a single writable switch that reads false until a value is stored.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// One outside firm's service switch.
class TZDTConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QM_SETTING_RW(bool, ZDTAFSEnabled, "ZDT_AFS_ENABLED", QuorvelDBSettings, false)
};
