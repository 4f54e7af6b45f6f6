#pragma once

#include "Common/qmConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// Help, training videos and remote support.
class TQuorvelHelpConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QString GetRemoteSupportApplicationFilename()
    {
        return ReadString(QStringLiteral("REMOTE_SUPPORT_APPLICATION_FILENAME"), QStringLiteral("QuorvelQS.exe"));
    }
    void SetRemoteSupportApplicationFilename(const QString& AValue)
    {
        WriteString(QStringLiteral("REMOTE_SUPPORT_APPLICATION_FILENAME"), AValue);
    }

protected:
    void RegisterSettings() override
    {
        for (const char* key : {"QUORVEL_HELP_MENU_LOCATION", "REMOTE_SUPPORT_APPLICATION_FILENAME",
                                "QUORVEL_HELP_SYSTEM_VIDEO_FILENAME", "QUORVEL_HELP_SYSTEM_VIDEO_HOME_PAGE_NAME",
                                "QUORVEL_HELP_SYSTEM_VIDEO_LOCATION"})
            RegisterSetting(QString::fromLatin1(key), QuorvelDBSettings());
    }
};
