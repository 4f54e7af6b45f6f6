/*
 * Starts an HTTP-only application server on the test's database and points the shared
 * online-service settings at it. The earlier settings are saved first and put back before the
 * server stops, so they do not lead to a server that is gone.
 */
#include "PortalStandIn.h"

#include "AppServer/PortalUserService.h"
#include "TestDatabases.h"
#include "middleware/mwKey.h"

TPortalStandIn::TPortalStandIn(const QString& databaseUrl)
{
    TAppServerOptions o;
    o.Listen = false;
    o.HttpListen = true;
    o.DatabaseUrl = databaseUrl;
    o.PasswordIterations = TestPasswordIterations;
    o.SyncCommits = TestSyncCommits;
    m_server = std::make_unique<TAppServer>(o, TMWKey::Generate());
    m_server->Start();
    for (const auto& u : m_server->SeedDemoUsers())
        m_passwords.insert(u.first, u.second);
    m_saved = OnlineServiceSettings();
    // Built after Start, when the server has its HTTP port, and captured by value because the
    // lambda outlives this constructor.
    const QString url = PortalUserServiceURL(QStringLiteral("127.0.0.1"), m_server->HttpPort());
    OnlineServiceSettings().WEXRestServiceURL = [url] { return url; };
    OnlineServiceSettings().CompanyDetailsPkey = [] { return QStringLiteral("c1"); };
}

TPortalStandIn::~TPortalStandIn()
{
    OnlineServiceSettings() = m_saved;
    m_server->Stop();
}

void TPortalStandIn::SetPassword(const QString& user, const QString& password)
{
    SetTestPassword(*m_server, user, password);
    m_passwords.insert(user, password);
}
