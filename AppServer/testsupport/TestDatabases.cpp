#include "TestDatabases.h"

#include "AppServer/AppServer.h"
#include "AppServer/PortalUsers.h"
#include "middleware/mwConnectionPool.h"
#include "vcl/Exceptions.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

void adminExec(const TDatabaseUrl& admin, const QString& sql)
{
    const QString name = QStringLiteral("qv-test-admin-%1").arg(QRandomGenerator::global()->generate());
    {
        TServerDatabase server(admin);
        QSqlDatabase db = server.Open(name);
        QSqlQuery q(db);
        if (!q.exec(sql))
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    TServerDatabase::Close(name);
}

} // namespace

const char* TTestDatabase::SkipReason()
{
    return "QUORVEL_TEST_PG_URL is not set: the PostgreSQL cases run under scripts/test.sh "
           "(or source scripts/test-services.sh and call start_test_services)";
}

TTestDatabase::TTestDatabase(TSqlBackend backend) : m_backend(backend)
{
    if (backend == TSqlBackend::SQLite) {
        m_url = TDatabaseUrl::Parse(QStringLiteral("sqlite:") + m_dir.filePath(QStringLiteral("quorvel.db")));
        return;
    }
    const QString base = qEnvironmentVariable("QUORVEL_TEST_PG_URL");
    if (base.isEmpty()) {
        m_available = false;
        return;
    }
    m_admin = TDatabaseUrl::Parse(base);
    m_url = m_admin;
    m_url.Name = QStringLiteral("qv_%1_%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->generate());
    adminExec(m_admin, QStringLiteral("CREATE DATABASE %1").arg(m_url.Name));
}

TTestDatabase::~TTestDatabase()
{
    if (m_backend == TSqlBackend::PostgreSQL && m_available)
        adminExec(m_admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_url.Name));
}

QString TTestDatabase::UrlText() const
{
    if (m_url.Backend == TSqlBackend::SQLite)
        return QStringLiteral("sqlite:") + m_url.Path;
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(m_url.User, m_url.Host).arg(m_url.Port).arg(m_url.Name);
}

void CreateTestUser(TAppServer& server)
{
    const QString name = NewConnectionName();
    {
        QSqlDatabase db = server.Database().Open(name);
        const TResultSet rs = server.Database().RunNative(
            db, QStringLiteral("SELECT COUNT(*) FROM portal_users WHERE user_name = ?"), {TestUserName});
        if (rs.Rows.isEmpty() || rs.Rows[0][0].toInt() == 0)
            TPortalUsers::CreateUser(server.Database(), db, TestUserName, TestUserPassword, TestPasswordIterations);
        // An administrator: the suites of the services test what they do, not who may; the
        // rights have their own tests with the demonstration roles.
        server.Database().RunNative(
            db,
            QStringLiteral("INSERT INTO portal_user_profiles (user_name, user_id, role_id, site_id, email, contact_phone, "
                           "mobile_user, restrict_home_site, privileges) VALUES (?, 'USR-TEST', 'ROLE-ADMIN', '', '', '', "
                           "0, 0, '') ON CONFLICT (user_name) DO NOTHING"),
            {TestUserName});
    }
    TServerDatabase::Close(name);
}

TResultSet RunOnServer(TAppServer& server, const QString& sql, const QVariantList& values)
{
    const QString name = NewConnectionName();
    const auto close = qScopeGuard([&name] { TServerDatabase::Close(name); });
    QSqlDatabase db = server.Database().Open(name);
    return server.Database().RunNative(db, sql, values);
}

void WithServerDatabase(TAppServer& server, const std::function<void(QSqlDatabase&)>& AWork)
{
    const QString name = NewConnectionName();
    const auto close = qScopeGuard([&name] { TServerDatabase::Close(name); });
    QSqlDatabase db = server.Database().Open(name);
    AWork(db);
}

void StoreAsEarlierVersion(TAppServer& server, const QString& sql, const QVariantList& values)
{
    const QString name = NewConnectionName();
    const auto close = qScopeGuard([&name] { TServerDatabase::Close(name); });
    QSqlDatabase db = server.Database().Open(name);
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw EDatabaseError(q.lastError().text());
    for (const QVariant& v : values)
        q.addBindValue(TServerDatabase::ToDatabase(v));
    if (!q.exec())
        throw EDatabaseError(q.lastError().text());
}

void SetTestPassword(TAppServer& server, const QString& user, const QString& password)
{
    const QString name = NewConnectionName();
    const auto close = qScopeGuard([&name] { TServerDatabase::Close(name); });
    QSqlDatabase db = server.Database().Open(name);
    TPortalUsers::SetPassword(server.Database(), db, user, password, TestPasswordIterations);
}

void LogOnTestUser(TAppServer& server, TMWClientConnectionPool& pool)
{
    CreateTestUser(server);
    pool.Call(QStringLiteral("PortalUserService"), QString(), QStringLiteral("LOGON"), {TestUserName, TestUserPassword});
}
