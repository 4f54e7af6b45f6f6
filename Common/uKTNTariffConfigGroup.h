/*
 * Declares two default rates that are empty until stored, followed by one key that is registered
 * without accessors. All three belong to QuorvelDBSettings.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The default tariffs of the broker network.
class TKTNTariffConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QM_SETTING_RW(QString, DefaultKTNTariffRate, "DefaultKTNTariffRate", QuorvelDBSettings, QString())
    QM_SETTING_RW(QString, DefaultKTNWebRate, "DefaultKTNWebRate", QuorvelDBSettings, QString())

private:
    const TConfigKeys m_registeredOnly{this, QuorvelDBSettings(), {"KTN_BILLABLE_ITEM_RENTAL"}};
};
