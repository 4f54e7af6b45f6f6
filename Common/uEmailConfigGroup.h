#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The e-mail sender and SMTP settings of the installation.
class TEmailConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QString GetSectionName() override { return QStringLiteral("EMail"); }

private:
    const TConfigKeys m_registeredFirst{this, QuorvelIniSettings(), {"Host", "Port", "SMTPRequiresLogon", "UserID"}};
    // The SMTP password stays on the server, never in the ini file in the clear.
    const TConfigKeys m_password{this, QuorvelDBSettings(), {"Password"}};
    const TConfigKeys m_registeredSenders{
        this, QuorvelIniSettings(), {"WebBookingsFromName", "WebBookingsFromEmailAddress", "DefaultFromName"}};

public:
    QM_SETTING_R(QString, DefaultFromEmailAddress, "DefaultFromEmailAddress", QuorvelIniSettings, QString())

private:
    const TConfigKeys m_registeredLast{this, QuorvelIniSettings(), {"SendEmailViaSwitchboard", "BCCRentalCompany"}};
    const TConfigKeys m_serverAddress{this, QuorvelDBSettings(), {"EMAIL_SERVER_ADDRESS"}};
};
