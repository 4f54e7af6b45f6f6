#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// Settings every client program shares: where the user's ini file lies.
class TGeneralCommonClientConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QString GetSectionName() override { return QStringLiteral("General"); }

    QM_SETTING_RW(QString, OverrideUserIniFilePath, "OverrideUserIniFilePath", QuorvelIniSettings, QString())
};
