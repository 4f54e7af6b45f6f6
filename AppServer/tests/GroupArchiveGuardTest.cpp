/*
 * Checks the database's guard between groups and vehicles: a group with a live vehicle cannot be
 * archived, and an archived group takes no vehicle. The rules are tried through plain SQL
 * statements sent by a client, and the text of the refusal is compared. A second test holds an
 * archive open on PostgreSQL while a vehicle tries to join, to show that the guard also holds
 * between two transactions.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "middleware/mwExceptions.h"

#include <QTest>
#include <QSqlError>
#include <QSqlQuery>

#include <chrono>
#include <thread>

namespace {

class GroupArchiveGuardTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        m_client = NewClient();
        Exec(QStringLiteral(
            "insert into \"Group\" (GROUP_PKEY, \"Group\", GROUP_STATUS) values ('grp-guard', 'GUARD', 0)"));
        Exec(
            QStringLiteral("insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", \"Group\") values "
                           "('GV1', 'GV01 REG', 'A')"));
        // The guard reads the vehicle's status from this table, so the vehicle counts as live
        // until the row says OFF_FLEET. It starts in group A, outside the group under test.
        Exec(QStringLiteral(
            "insert into \"Vehicle Stats\" (\"Registration No\", \"Status\") values ('GV01 REG', 'AVAILABLE')"));
    }

    void Exec(const QString& ASql) { ExecOnServer(m_client->Client, ASql); }

    // Empty when the statement was accepted, otherwise the text of the error.
    QString Refusal(const QString& ASql) { return RefusalOnServer(m_client->Client, ASql); }

    QString Value(const QString& ASql) { return ValueOnServer(m_client->Client, ASql, QStringLiteral("<null>")); }

    std::unique_ptr<TTestClient> m_client;
};

TEST_P(GroupArchiveGuardTest, AGroupWithALiveVehicleStaysLiveAndAnArchivedGroupTakesNoVehicle)
{
    // GROUP_STATUS is -1 for an archived group and 0 for a live one. Both statements are kept as
    // text because they are sent again at several stages, with different outcomes.
    const QString archive = QStringLiteral("update \"Group\" set GROUP_STATUS = -1 where \"Group\" = 'GUARD'");
    const QString join =
        QStringLiteral("update \"Vehicle\" set \"Group\" = 'GUARD' where \"Vehicle Stock Code\" = 'GV1'");
    ASSERT_EQ(Refusal(join), QString());
    // The call in the message runs only if the check fails, and it sends the statement once more.
    EXPECT_TRUE(Refusal(archive).contains(QStringLiteral("Cannot Archive, Live Vehicles")))
        << Refusal(archive).toStdString();
    EXPECT_EQ(Value(QStringLiteral("select GROUP_STATUS from \"Group\" where \"Group\" = 'GUARD'")),
              QStringLiteral("0"));

    // Off fleet it no longer holds the group live.
    Exec(
        QStringLiteral("update \"Vehicle Stats\" set \"Status\" = 'OFF_FLEET' where \"Registration No\" = 'GV01 REG'"));
    ASSERT_EQ(Refusal(archive), QString());

    // An archived group takes no vehicle, new or moved; unarchived it does again.
    Exec(QStringLiteral("update \"Vehicle\" set \"Group\" = 'A' where \"Vehicle Stock Code\" = 'GV1'"));
    // The vehicle was moved back to A first, so this is a real change of group. It is refused even
    // though the vehicle is off fleet.
    EXPECT_TRUE(Refusal(join).contains(QStringLiteral("A vehicle cannot join an archived group")))
        << Refusal(join).toStdString();
    const QString added =
        Refusal(QStringLiteral("insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", \"Group\") "
                               "values ('GV2', 'GV02 REG', 'GUARD')"));
    EXPECT_TRUE(added.contains(QStringLiteral("A vehicle cannot join an archived group"))) << added.toStdString();
    // Neither the move nor the insert left a vehicle in the group.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Vehicle\" where \"Group\" = 'GUARD'")), QStringLiteral("0"));
    // Other changes of the vehicle and of the archived group pass.
    EXPECT_EQ(Refusal(QStringLiteral("update \"Vehicle\" set \"Colour\" = 'Red' where \"Vehicle Stock Code\" = 'GV1'")),
              QString());
    // The group is still archived here, so the guard must react to a change of status and not to
    // every update of the row.
    EXPECT_EQ(Refusal(QStringLiteral("update \"Group\" set DESCRIPTION = 'OLD' where \"Group\" = 'GUARD'")), QString());
    Exec(QStringLiteral("update \"Group\" set GROUP_STATUS = 0 where \"Group\" = 'GUARD'"));
    EXPECT_EQ(Refusal(join), QString());
}

// On PostgreSQL an archive and a vehicle joining the group at the same time: the join waits for
// the archive and is then refused.
TEST_P(GroupArchiveGuardTest, AJoinWaitingForAnArchiveIsRefusedOnceItCommits)
{
    if (GetParam() != TSqlBackend::PostgreSQL)
        GTEST_SKIP() << "SQLite runs one writer at a time";
    // A connection of its own with an explicit transaction, so the archive can stay uncommitted
    // while the other client runs.
    QSqlDatabase archiver = m_server->Database().Open(QStringLiteral("archiver"));
    QSqlQuery(archiver).exec(QStringLiteral("BEGIN"));
    QSqlQuery archive(archiver);
    ASSERT_TRUE(archive.exec(QStringLiteral("update \"Group\" set group_status = -1 where \"Group\" = 'GUARD'")))
        << archive.lastError().text().toStdString();

    // Written by the thread and read only after join(), so it needs no lock.
    QString joinError;
    std::thread joiner([&] {
        // The thread makes and logs on its own client, because the statement blocks it until the
        // archive commits.
        TTestClient c(m_key, 0, m_server.get());
        c.Pool.Activate();
        LogOnTestUser(*m_server, c.Pool);
        try {
            ExecOnServer(
                c.Client,
                QStringLiteral("update \"Vehicle\" set \"Group\" = 'GUARD' where \"Vehicle Stock Code\" = 'GV1'"));
        } catch (const EMWServerError& e) {
            joinError = e.Message();
        }
    });
    // The join is waiting on the group's row lock before the archive commits.
    const bool waiting = QTest::qWaitFor(
        [&] {
            // A session waiting for a lock appears in pg_locks as not granted. That view shows the
            // current state even inside the open transaction, so the archiver's own connection can
            // poll it, for up to 30 seconds.
            QSqlQuery probe(archiver);
            probe.exec(QStringLiteral("select count(*) from pg_locks where not granted"));
            return probe.next() && probe.value(0).toInt() > 0;
        },
        30000);
    // Committed whether or not the wait was seen. Otherwise the joiner could stay blocked on the
    // row and join() would not return.
    QSqlQuery(archiver).exec(QStringLiteral("COMMIT"));
    joiner.join();
    // The handle is let go before the connection is closed by name, as Qt expects no copy to be in
    // use when a connection is removed.
    archiver = QSqlDatabase();
    TServerDatabase::Close(QStringLiteral("archiver"));
    // Checked only now because an ASSERT returns at once, and leaving with the thread still
    // joinable would end the whole program.
    ASSERT_TRUE(waiting) << "the join never waited for the archive";
    EXPECT_TRUE(joinError.contains(QStringLiteral("A vehicle cannot join an archived group")))
        << joinError.toStdString();
    // The refused join left the vehicle in the group it started in.
    EXPECT_EQ(Value(QStringLiteral("select \"Group\" from \"Vehicle\" where \"Vehicle Stock Code\" = 'GV1'")),
              QStringLiteral("A"));
}

INSTANTIATE_TEST_SUITE_P(Backends, GroupArchiveGuardTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace
