/*
 * Declares the log-on settings, all bound to the QuorvelUserIniSettings repository, and names
 * "Logon" as the group's section.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The remembered log-on of this user.
class TLogonSettingsConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QString GetSectionName() override { return QStringLiteral("Logon"); }

    QM_SETTING_RW(bool, UseLogon, "UseLogon", QuorvelUserIniSettings, true)
    QM_SETTING_RW(QString, Username, "Username", QuorvelUserIniSettings, QString())
    QM_SETTING_RW(QString, Site, "Site", QuorvelUserIniSettings, QString())

private:
    // This key is registered without a typed accessor, so the class offers no getter or setter for
    // it, unlike the three settings above.
    const TConfigKeys m_registeredOnly{this, QuorvelUserIniSettings(), {"PIN_NO"}};
};
