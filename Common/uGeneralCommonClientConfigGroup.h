#pragma once

#include "Common/qmConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// Settings every client program shares: where the user's ini file lies.
class TGeneralCommonClientConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QString GetSectionName() override { return QStringLiteral("General"); }
    QString GetOverrideUserIniFilePath() { return ReadString(QStringLiteral("OverrideUserIniFilePath"), QString()); }
    void SetOverrideUserIniFilePath(const QString& AValue) { WriteString(QStringLiteral("OverrideUserIniFilePath"), AValue); }

protected:
    void RegisterSettings() override { RegisterSetting(QStringLiteral("OverrideUserIniFilePath"), QuorvelIniSettings()); }
};
