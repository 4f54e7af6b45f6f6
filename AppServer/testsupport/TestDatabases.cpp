#include "TestDatabases.h"
#include "TestSqliteFile.h"

#include "AppServer/AppServer.h"
#include "AppServer/PortalUsers.h"
#include "AppServer/QueryCatalogue.h"
#include "middleware/mwConnectionPool.h"
#include "vcl/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

QString SchemaDir()
{
    return QDir(TAppServerOptions().Resources).filePath(QStringLiteral("schema"));
}

QString QueriesDir()
{
    return QDir(TAppServerOptions().Resources).filePath(QStringLiteral("queries"));
}

// Names a template by its schema and query catalogue: a test server then finds both current.
QString FingerprintPart()
{
    return TServerDatabase::SchemaFingerprint(SchemaDir()).left(16)
           + TServerDatabase::SchemaFingerprint(QueriesDir()).left(8);
}

// Runs the schema files and stores the query catalogue on a database of its own connection.
void MakeSchema(const TDatabaseUrl& AUrl)
{
    const QString connection = QStringLiteral("qv-test-schema-%1").arg(QRandomGenerator::global()->generate());
    {
        TServerDatabase server(AUrl);
        QSqlDatabase db = server.Open(connection);
        server.LoadSchema(SchemaDir(), &db);
        QueryCatalogue::Store(server, db, QueriesDir());
    }
    TServerDatabase::Close(connection);
}

// The SQLite file every test database of a run starts as, in the folder the test services
// name (none: each test makes its schema). Made whole under another name and renamed, so a
// test process never copies half a file; two processes making it at once both make it whole.
QString SqliteTemplate()
{
    const QString dir = qEnvironmentVariable("QUORVEL_TEST_TEMPLATE_DIR");
    if (dir.isEmpty())
        return QString();
    const QString path = QDir(dir).filePath(QStringLiteral("schema-%1.db").arg(FingerprintPart()));
    if (QFileInfo::exists(path))
        return path;
    QDir().mkpath(dir);
    const QString building =
        path
        + QStringLiteral(".%1.%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->generate());
    MakeSchema(TDatabaseUrl::Parse(QStringLiteral("sqlite:") + building));
    if (!QFile::rename(building, path))
        QFile::remove(building); // another process was first
    return path;
}

// The schema every PostgreSQL test database starts with, made once per cluster and schema
// (its name carries the schema's fingerprint) and copied by CREATE DATABASE ... TEMPLATE: a
// copy takes a fraction of the time the schema files take to run. The first test process to
// need it builds it under a cluster-wide lock, under another name, and renames it when whole.
QString SchemaTemplate(const TDatabaseUrl& AAdmin)
{
    static QString made;
    if (!made.isEmpty())
        return made;
    const QString name = QStringLiteral("qv_template_%1").arg(FingerprintPart());
    const QString connection = QStringLiteral("qv-test-template-%1").arg(QRandomGenerator::global()->generate());
    const auto close = qScopeGuard([&connection] { TServerDatabase::Close(connection); });
    TServerDatabase admin(AAdmin);
    QSqlDatabase db = admin.Open(connection);
    auto exec = [&db](const QString& ASql) {
        QSqlQuery q(db);
        if (!q.exec(ASql))
            throw EDatabaseError(ASql + QStringLiteral(": ") + q.lastError().text());
        return q.next() ? q.value(0) : QVariant();
    };
    // One key for every test process of the cluster; held by this connection until unlocked.
    exec(QStringLiteral("SELECT pg_advisory_lock(727274)"));
    const auto unlock = qScopeGuard([&db] { QSqlQuery(db).exec(QStringLiteral("SELECT pg_advisory_unlock(727274)")); });
    if (!exec(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = '%1'").arg(name)).isValid()) {
        const QString building = name + QStringLiteral("_building");
        exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(building));
        exec(QStringLiteral("CREATE DATABASE %1").arg(building));
        TDatabaseUrl url = AAdmin;
        url.Name = building;
        MakeSchema(url);
        exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, name));
    }
    made = name;
    return made;
}

} // namespace

const char* TTestDatabase::SkipReason()
{
    return "QUORVEL_TEST_PG_URL is not set: the PostgreSQL cases run under scripts/test.sh "
           "(or source scripts/test-services.sh and call start_test_services)";
}

QString TestSqliteUrl(const QString& APath)
{
    if (QFileInfo::exists(APath)) // a server started again on its database
        return QStringLiteral("sqlite:") + APath;
    const QString schema = SqliteTemplate();
    if (!schema.isEmpty() && !QFile::copy(schema, APath))
        ADD_FAILURE() << "the schema template could not be copied to " << APath.toStdString();
    return QStringLiteral("sqlite:") + APath;
}

TTestDatabase::TTestDatabase(TSqlBackend backend) : m_backend(backend)
{
    if (backend == TSqlBackend::SQLite) {
        m_url = TDatabaseUrl::Parse(TestSqliteUrl(m_dir.filePath(QStringLiteral("quorvel.db"))));
        return;
    }
    const QString base = qEnvironmentVariable("QUORVEL_TEST_PG_URL");
    if (base.isEmpty()) {
        m_available = false;
        return;
    }
    m_admin = TDatabaseUrl::Parse(base);
    m_url = m_admin;
    m_url.Name =
        QStringLiteral("qv_%1_%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->generate());
    adminExec(m_admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_url.Name, SchemaTemplate(m_admin)));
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
            QStringLiteral(
                "INSERT INTO portal_user_profiles (user_name, user_id, role_id, site_id, email, contact_phone, "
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

void ForgetSchemaFingerprint(TAppServer& server)
{
    WithServerDatabase(server, [](QSqlDatabase& ADb) { TServerDatabase::ForgetSchemaFingerprint(ADb); });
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
    pool.Call(QStringLiteral("PortalUserService"), QString(), QStringLiteral("LOGON"),
              {TestUserName, TestUserPassword});
}
