/*
 * Holds the settings for the help manual, the training videos and the remote support program, each
 * in the database settings with a default. The video location has hand-written accessors, so a
 * file name can be appended to what the getter returns.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// Help, training videos and remote support.
class TQuorvelHelpConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QM_SETTING_R(QString, QuorvelHelpMenuLocation, "QUORVEL_HELP_MENU_LOCATION", QuorvelDBSettings,
                 "https://help.quorvel.example/manual/QuorvelManual.pdf")
    QM_SETTING_RW(QString, RemoteSupportApplicationFilename, "REMOTE_SUPPORT_APPLICATION_FILENAME", QuorvelDBSettings,
                  "QuorvelQS.exe")
    QM_SETTING_RW(QString, QuorvelHelpSystemVideoFilename, "QUORVEL_HELP_SYSTEM_VIDEO_FILENAME", QuorvelDBSettings,
                  "movies.csv")
    QM_SETTING_RW(QString, QuorvelHelpSystemVideoHomePageName, "QUORVEL_HELP_SYSTEM_VIDEO_HOME_PAGE_NAME",
                  QuorvelDBSettings, "quorvelhelpsystem.html")
    QM_SETTING(QString, QuorvelHelpSystemVideoLocation, "QUORVEL_HELP_SYSTEM_VIDEO_LOCATION", QuorvelDBSettings,
               "https://help.quorvel.example/videos/")

    // With exactly one "/" at the end; an empty stored value stays empty.
    QString GetQuorvelHelpSystemVideoLocation() const
    {
        const QString location = QuorvelHelpSystemVideoLocationSetting.Get();
        // A stored "videos" comes back as "videos/", while "videos/" is returned unchanged.
        return location.isEmpty() || location.endsWith(u'/') ? location : location + u'/';
    }
    void SetQuorvelHelpSystemVideoLocation(const QString& AValue) const
    {
        // Stored as given: the slash is added on reading, so the stored text can differ from what
        // the getter returns.
        QuorvelHelpSystemVideoLocationSetting.Set(AValue);
    }
};
