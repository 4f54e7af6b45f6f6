/*
 * Supplies the options of the accounts export, each read from QuorvelDBSettings with a default.
 * The folder's default is a function, not a text, because it depends on a directory known only at
 * run time.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The Sun accounts export.
class TSunAccountsConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QM_SETTING_R(bool, SunAccountsEnabled, "SUN_ACCOUNTS_ENABLED", QuorvelDBSettings, false)
    QM_SETTING_R(QString, SunAccountsEmailAddress, "SUN_ACCOUNTS_EMAIL_ADDRESS", QuorvelDBSettings,
                 "sunaccounts@quorvel.example")

private:
    const TConfigKeys m_fromDaySheet{this, QuorvelDBSettings(), {"SUN_ACCOUNTS_ALLOW_CREATE_FROM_DAYHSEET"}};

public:
    // True by default while the export itself is off by default, so switching on
    // SUN_ACCOUNTS_ENABLED alone also turns this on.
    QM_SETTING_R(bool, SunAccountsMarkAsPosted, "SUN_ACCOUNTS_MARK_AS_POSTED", QuorvelDBSettings, true)
    // Defaults to "sunexport/" in the company data folder (hosted) or the program's folder.
    QM_SETTING_R(QString, SunAccountsExportFolder, "SUN_ACCOUNTS_EXPORT_FOLDER", QuorvelDBSettings,
                 [] { return DefaultExportFolder(); })

    static QString DefaultExportFolder();
};
