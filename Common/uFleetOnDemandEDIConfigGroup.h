#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The settings of the accounting EDI export.
class TFleetOnDemandEDIConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

private:
    const TConfigKeys m_registeredOnly{
        this,
        QuorvelDBSettings(),
        {"FOD_EDI_DAMAGE_ITEMS", "FOD_EDI_FINE_ITEMS", "FOD_EDI_CLIENT_NOS", "FOD_EDI_EMAIL_ADDRESS"}};

public:
    QM_SETTING_R(bool, FODEDIEnabled, "FOD_EDI_ENABLED", QuorvelDBSettings, false)
};
