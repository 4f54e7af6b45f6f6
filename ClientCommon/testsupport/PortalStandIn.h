#pragma once

#include "AppServer/AppServer.h"
#include "ClientCommon/uOnlineServiceSettings.h"

#include <QHash>
#include <QString>

#include <memory>

// A second server on a test's database that answers only HTTP: the portal's user service,
// with the demonstration users. While it lives the online-service settings point at it
// (company "c1"); they are put back when it ends.
class TPortalStandIn
{
public:
    explicit TPortalStandIn(const QString& databaseUrl);
    ~TPortalStandIn();

    TAppServer& Server() { return *m_server; }
    // The passwords the demonstration users were given, by user name.
    QString Password(const QString& user) const { return m_passwords.value(user); }
    // Gives a user a password the test knows (few hash rounds, for speed).
    void SetPassword(const QString& user, const QString& password);

private:
    std::unique_ptr<TAppServer> m_server;
    QHash<QString, QString> m_passwords;
    TOnlineServiceSettings m_saved;
};
