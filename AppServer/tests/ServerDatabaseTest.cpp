#include "AppServer/ServerDatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// SQLite's synchronous setting on a fresh connection of ADatabase.
int SynchronousOf(TServerDatabase& ADatabase, const QString& AName)
{
    int value = -1;
    {
        QSqlDatabase db = ADatabase.Open(AName);
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("PRAGMA synchronous")) && q.next())
            value = q.value(0).toInt();
    }
    TServerDatabase::Close(AName);
    return value;
}

} // namespace

// Each SQLite connection waits for the disk at a commit unless the server was told its
// database is a throwaway one; the setting holds for every connection opened after it.
TEST(ServerDatabase, SqliteCommitsWaitForTheDiskUnlessTurnedOff)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TServerDatabase database(TDatabaseUrl::Parse(QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("sync.db"))));
    const int durable = SynchronousOf(database, QStringLiteral("sync-default"));
    EXPECT_GE(durable, 1); // NORMAL or FULL
    database.SetSyncCommits(false);
    EXPECT_EQ(SynchronousOf(database, QStringLiteral("sync-off-1")), 0);
    EXPECT_EQ(SynchronousOf(database, QStringLiteral("sync-off-2")), 0);
    database.SetSyncCommits(true);
    EXPECT_EQ(SynchronousOf(database, QStringLiteral("sync-on")), durable);
}
