#pragma once

#include "AppServer/ServerDatabase.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

class TAppServer;
class TMWClientConnectionPool;

// The work factor of the password hashes the test servers store: few rounds, for speed.
inline constexpr int TestPasswordIterations = 1000;
// The test servers' SQLite commits do not wait for the disk: their databases are thrown away,
// and a wait per statement made most of a server test's time.
inline constexpr bool TestSyncCommits = false;

// The user every client-side test logs on as (created with few hash rounds, for speed).
inline const QString TestUserName = QStringLiteral("test");
inline const QString TestUserPassword = QStringLiteral("test password");

// Creates the test user on the server when missing.
void CreateTestUser(TAppServer& server);
// Creates the test user when missing and logs the pool's session on as that user (the pool
// must be active). Raises what the log-on raises.
void LogOnTestUser(TAppServer& server, TMWClientConnectionPool& pool);
// Runs a statement straight on the server's database, past the client fence: for seeding and
// reading back what a client may not touch.
TResultSet RunOnServer(TAppServer& server, const QString& sql, const QVariantList& values = {});
// Runs AWork on a connection of the server's database of its own, closed afterwards: for the
// server's own operations that take the caller's connection.
void WithServerDatabase(TAppServer& server, const std::function<void(QSqlDatabase&)>& AWork);
// As RunOnServer, without the server's check that each value fits its column: a row as an
// earlier version of the server may have stored it.
void StoreAsEarlierVersion(TAppServer& server, const QString& sql, const QVariantList& values);
// The server's database counts as one an earlier version made: the next Init runs every schema
// file again (as it does on a database from before the schema kept its fingerprint).
void ForgetSchemaFingerprint(TAppServer& server);
// Gives a user of the server a password, with few hash rounds for speed.
void SetTestPassword(TAppServer& server, const QString& user, const QString& password);

// A fresh, empty database of one backend for one test: a file in a temporary folder for
// SQLite, a new database in the cluster of QUORVEL_TEST_PG_URL for PostgreSQL (dropped
// afterwards). Available() is false only for PostgreSQL without that variable.
class TTestDatabase
{
public:
    explicit TTestDatabase(TSqlBackend backend);
    ~TTestDatabase();

    bool Available() const { return m_available; }
    const TDatabaseUrl& Url() const { return m_url; }
    QString UrlText() const;
    QString Dir() const { return m_dir.path(); }

    static const char* SkipReason();

private:
    TSqlBackend m_backend;
    bool m_available = true;
    QTemporaryDir m_dir;
    TDatabaseUrl m_url;
    TDatabaseUrl m_admin;
};

inline std::string BackendName(const testing::TestParamInfo<TSqlBackend>& info)
{
    return info.param == TSqlBackend::SQLite ? "SQLite" : "PostgreSQL";
}

#define QV_REQUIRE_DATABASE(db)                          \
    do {                                                 \
        if (!(db).Available())                           \
            GTEST_SKIP() << TTestDatabase::SkipReason(); \
    } while (0)
