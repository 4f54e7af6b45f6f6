#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The currency symbol of printed amounts.
class TCurrencyConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QString GetSectionName() override { return QStringLiteral("FastReportServer"); }

    QM_SETTING_R(QString, OverrideCurrencyString, "OverrideCurrencyString", QuorvelIniSettings, QString())
    // The override when it is not empty, else the system locale's symbol.
    QString GetCurrencyString() const;
};
