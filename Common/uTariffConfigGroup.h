/*
 * Keeps the web rate and the tariff rate as two independent, writable settings that both fall back
 * to "STD".
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The default tariff rates.
class TTariffConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QM_SETTING_RW(QString, DefaultWebRate, "DefaultWebRate", QuorvelDBSettings, "STD")
    QM_SETTING_RW(QString, DefaultTariffRate, "DefaultTariffRate", QuorvelDBSettings, "STD")
};
