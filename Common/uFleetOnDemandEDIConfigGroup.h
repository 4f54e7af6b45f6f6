#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The settings of the accounting EDI export.
class TFleetOnDemandEDIConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    // In the order the keys are registered. Nothing in this program writes FOD_EDI_ENABLED.
    QM_SETTING_RW(QString, FODEDIDamageItems, "FOD_EDI_DAMAGE_ITEMS", QuorvelDBSettings, QString())
    QM_SETTING_RW(QString, FODEDIFineItems, "FOD_EDI_FINE_ITEMS", QuorvelDBSettings, QString())
    // Client numbers as comma text.
    QM_SETTING_RW(QString, FODEDIClientNos, "FOD_EDI_CLIENT_NOS", QuorvelDBSettings, QString())
    QM_SETTING_RW(QString, FODEDIEmailAddress, "FOD_EDI_EMAIL_ADDRESS", QuorvelDBSettings, QString())
    QM_SETTING_R(bool, FODEDIEnabled, "FOD_EDI_ENABLED", QuorvelDBSettings, false)
};
