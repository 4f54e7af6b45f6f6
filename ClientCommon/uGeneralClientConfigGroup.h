#pragma once

#include "Common/qmConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The client-wide options of no functional area.
class TGeneralClientConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QString GetSectionName() override { return QStringLiteral("Main"); }

    bool GetDisplayQuickStartOnStartup() { return ReadBool(QStringLiteral("DISPLAY_QUICK_START_ON_STARTUP"), false); }
    void SetDisplayQuickStartOnStartup(bool AValue) { WriteBool(QStringLiteral("DISPLAY_QUICK_START_ON_STARTUP"), AValue); }

protected:
    void RegisterSettings() override { RegisterSetting(QStringLiteral("DISPLAY_QUICK_START_ON_STARTUP"), QuorvelDBSettings()); }
};
