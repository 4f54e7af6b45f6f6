/*
 * Starts long-running SQL statements on a real server, on SQLite and on PostgreSQL, and checks
 * that none outlives its time limit or the client that asked for it. The tests run a second server
 * on the fixture's database with a limit of their own. Full clients wait for each answer, while a
 * raw peer can send a statement and then hang up or stop reading. The effect is watched from
 * outside the statement: through another client's writes, a probe for locks or activity, or a
 * checkpoint. A peer must be logged on first, because every statement request carries its session.
 */
#include "RawPeer.h"
#include "ServerFixture.h"

#include "middleware/mwExceptions.h"

#include <QTest>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

// Ten thousand million rows to count: far longer than any limit here, in little memory.
const QString SlowCount = QStringLiteral(
    "with recursive c(n) as (select 1 union all select n + 1 from c where n < 100000) select count(*) from c a, c b");
// The same count behind an insert, so that on SQLite the statement takes the write lock, which
// Running() can detect. It would store a single row with the key 'slow' once the count is
// finished, and the hang-up test looks for that key.
const QString SlowInsert = QStringLiteral(
    "insert into demo_items (item_pkey, quantity) "
    "with recursive c(n) as (select 1 union all select n + 1 from c where n < 100000) "
    "select 'slow', count(*) from c a, c b");

class StatementLimitTest : public ServerTest
{
protected:
    // The returned server is already listening, works on the same database as m_server and is
    // stopped by the test itself. The limit is in milliseconds.
    std::unique_ptr<TAppServer> ServerWithLimit(int limitMs)
    {
        TAppServerOptions o;
        // Port 0 lets the system pick a free port, so this server can run beside m_server. Callers
        // learn the port from ListenPort().
        o.Port = 0;
        o.DatabaseUrl = m_db->UrlText();
        o.PasswordIterations = TestPasswordIterations;
        o.SyncCommits = TestSyncCommits;
        o.IdleFrameTimeoutMs = 5000;
        o.StatementTimeoutMs = limitMs;
        auto server = std::make_unique<TAppServer>(o, m_key);
        server->Start();
        return server;
    }

    std::unique_ptr<TTestClient> ClientOf(TAppServer& server)
    {
        auto c = std::make_unique<TTestClient>(m_key, server.ListenPort());
        // Two minutes is far above the limit under test, so the client does not give up first and
        // the measured end is the server's doing.
        c->Transport.SetRequestTimeout(120000);
        c->Pool.Activate(QStringLiteral("test"));
        LogOnTestUser(server, c->Pool);
        return c;
    }

    // True while a statement holds SQLite's write lock, or one has run for a while on
    // PostgreSQL (the driver runs prepared statements, so their text is not seen).
    bool Running()
    {
        // The probe leaves out its own backend, which is active while it asks. The 0.3 seconds
        // keep short statements from counting, so a slow one shows up only that long after its
        // start.
        if (GetParam() == TSqlBackend::PostgreSQL) {
            const TResultSet rs =
                RunOnServer(*m_server, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' "
                                                      "AND datname = current_database() AND pid <> pg_backend_pid() "
                                                      "AND now() - query_start > interval '0.3 seconds'"));
            return rs.Rows.value(0).value(0).toInt() > 0;
        }
        const QString name = QStringLiteral("probe");
        bool locked = false;
        {
            // The handle and the query live in this inner block because Qt wants no user of a
            // connection left when removeDatabase is called.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_db->Url().Path);
            // Without a busy timeout the probe fails at once when the lock is taken, instead of
            // waiting for it and then reporting it as free.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            db.open();
            QSqlQuery q(db);
            // BEGIN IMMEDIATE asks for the write lock straight away, where a plain BEGIN would
            // wait for the first write. If it succeeds, the probe holds the lock itself and has to
            // roll back.
            locked = !q.exec(QStringLiteral("BEGIN IMMEDIATE"));
            if (!locked)
                q.exec(QStringLiteral("ROLLBACK"));
        }
        QSqlDatabase::removeDatabase(name);
        return locked;
    }

    // The raw peer's session, logged on as the test user.
    QString LogOn(TAppServer& server, TRawPeer& peer)
    {
        CreateTestUser(server);
        peer.Handshake();
        TMWRequest logOn;
        logOn.kind = TMWRequest::LogOn;
        const TMWReply session = peer.Call(logOn);
        // ASSERT cannot be used in a function that returns a value, so a failure is only recorded
        // here and callers check HasFailure() before going on.
        EXPECT_EQ(session.status, TMWReply::Ok);
        TMWRequest user;
        user.session = session.value.toString();
        user.service = QStringLiteral("PortalUserService");
        user.function = QStringLiteral("LOGON");
        user.args = {TestUserName, TestUserPassword};
        EXPECT_EQ(peer.Call(user).status, TMWReply::Ok);
        return user.session;
    }

    // A statement sent without waiting for its reply.
    static bool Send(TRawPeer& peer, const QString& session, const QString& function, const QString& sql)
    {
        TMWRequest request;
        request.session = session;
        request.service = QStringLiteral("KBMMW_QUERY");
        request.version = QStringLiteral("kbmMW_1.0");
        request.function = function;
        // The third argument is the place for parameter values, as in the writer's request below.
        // The statements sent this way have no placeholders.
        request.args = {sql, QVariant(), QVariant()};
        peer.Socket.write(peer.Sealer.Seal(request.Encode()));
        // True means that the bytes were handed to the system, not that the server has begun the
        // statement.
        return peer.Socket.waitForBytesWritten(3000);
    }

    template <class Condition>
    static bool Within(int ms, Condition&& condition)
    {
        // Events are handled between the checks, and the condition is tried again until it holds
        // or the time is up.
        return QTest::qWaitFor(std::forward<Condition>(condition), ms);
    }
};

// The slow request runs in its own thread while this thread keeps inserting through a second
// client. The round is done once for OPEN and once for EXECUTE, with the function name as key
// prefix to keep their rows apart.
TEST_P(StatementLimitTest, ASlowStatementIsCutAtTheLimitAndAnotherWriterCarriesOn)
{
    constexpr int Limit = 1000;
    auto server = ServerWithLimit(Limit);
    for (const QString function : {QStringLiteral("OPEN"), QStringLiteral("EXECUTE")}) {
        SCOPED_TRACE(function.toStdString());
        auto slow = ClientOf(*server);
        auto writer = ClientOf(*server);
        std::atomic_bool slowDone{false};
        QElapsedTimer clock;
        clock.start();
        qint64 slowEnded = -1;
        QString slowError;
        std::thread slowThread([&] {
            try {
                slow->Client.Request(QStringLiteral("KBMMW_QUERY"), QStringLiteral("kbmMW_1.0"), function,
                                     {SlowCount, QVariant(), QVariant()});
            } catch (const EMWServerError& e) {
                slowError = e.Message();
            }
            // The time is stored before the flag. slowEnded is a plain variable, and a thread that
            // sees the atomic flag set may then read it.
            slowEnded = clock.elapsed();
            slowDone = true;
        });
        // Writes while the slow statement runs, and one after it.
        qint64 worstOverrun = 0;
        int written = 0;
        bool after = false;
        while (!after) {
            // Read before the insert, so the last pass is a write that began after the slow
            // statement had ended.
            after = slowDone;
            const qint64 start = clock.elapsed();
            try {
                writer->Client.Request(
                    QStringLiteral("KBMMW_QUERY"), QStringLiteral("kbmMW_1.0"), QStringLiteral("EXECUTE"),
                    {QStringLiteral("insert into demo_items (item_pkey, quantity) values (:item_pkey, 1)"), QVariant(),
                     QVariantList{function + QString::number(written)}});
            } catch (const std::exception& e) {
                ADD_FAILURE() << "the writer failed: " << e.what();
                // Leaves the loop but not the test, since the thread must still be joined:
                // destroying a joinable std::thread ends the program.
                break;
            }
            const qint64 end = clock.elapsed();
            // Within a second of its start, or of the slow statement's end when it had to wait.
            const qint64 allowed = qMax(start, slowDone ? slowEnded : end) + 1000;
            worstOverrun = qMax(worstOverrun, end - allowed);
            ++written;
        }
        slowThread.join();
        EXPECT_TRUE(slowError.contains(QStringLiteral("time limit"))) << slowError.toStdString();
        // With a limit of 1000 the end may lie from 950 to 2999 ms, counted from just before the
        // thread was started.
        EXPECT_GE(slowEnded, Limit - 50);
        EXPECT_LT(slowEnded, Limit + 2000);
        EXPECT_LE(worstOverrun, 0);
        // Two writes mean at least one that began before the slow statement was seen to end, and
        // one after it.
        EXPECT_GE(written, 2);
        // Each acknowledged write must be stored exactly once: keys such as OPEN0 and OPEN1 are
        // counted by their prefix.
        const TResultSet rows =
            RunOnServer(*server, QStringLiteral("SELECT count(*) FROM demo_items WHERE item_pkey LIKE ?"),
                        {function + QStringLiteral("%")});
        EXPECT_EQ(rows.Rows.value(0).value(0).toInt(), written);
    }
    server->Stop();
}

TEST_P(StatementLimitTest, AStatementWhoseClientHangsUpIsCancelled)
{
    // Only the hang-up can stop the statement within this test.
    auto server = ServerWithLimit(120000);
    TRawPeer peer(m_key, server->ListenPort());
    const QString session = LogOn(*server, peer);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(Send(peer, session, QStringLiteral("EXECUTE"), SlowInsert));
    // The hang-up must come after the statement has started, or the test would pass without having
    // cancelled anything.
    ASSERT_TRUE(Within(10000, [&] { return Running(); })) << "the statement never ran";
    // abort() drops the connection at once, without waiting for the reply.
    peer.Socket.abort();
    EXPECT_TRUE(Within(3000, [&] { return !Running(); })) << "the statement ran on";
    // The server answers the next client as before, and nothing of the statement was stored.
    auto next = ClientOf(*server);
    EXPECT_EQ(RunOnServer(*server, QStringLiteral("SELECT count(*) FROM demo_items WHERE item_pkey = 'slow'"))
                  .Rows.value(0)
                  .value(0)
                  .toInt(),
              0);
    server->Stop();
}

// SQLite: a reader that stops reading a long streamed reply holds its snapshot, and so keeps the
// checkpoint from finishing, no longer than the statement's limit.
TEST_P(StatementLimitTest, AStalledReaderHoldsBackTheCheckpointNoLongerThanTheLimit)
{
    if (GetParam() != TSqlBackend::SQLite)
        GTEST_SKIP() << "PostgreSQL fetches a reply's rows before it is sent";
    constexpr int Limit = 1000;
    // The filler column alone comes to 200000 times 100 bytes, about 20 MB, so the reply cannot
    // fit in the network's buffers. The rows go in through m_server, which the short limit does
    // not apply to.
    RunOnServer(*m_server,
                QStringLiteral("INSERT INTO demo_items (item_pkey, \"Item Name\", quantity) "
                               "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 200000) "
                               "SELECT 'row' || n, printf('%.100c', 'x'), n FROM c"));
    auto server = ServerWithLimit(Limit);
    TRawPeer peer(m_key, server->ListenPort());
    peer.Socket.setReadBufferSize(4096); // what the peer does not read stays in the network
    const QString session = LogOn(*server, peer);
    ASSERT_FALSE(HasFailure());
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(Send(peer, session, QStringLiteral("OPEN"), QStringLiteral("select * from demo_items")));

    // A write, then a checkpoint that must not wait for readers: done when no reader holds
    // an older snapshot.
    const QString name = QStringLiteral("checkpointer");
    int written = 0;
    auto checkpointDone = [&] {
        // The connection is looked up by name on each call, so no handle is left over when the
        // guard removes it.
        QSqlDatabase db = QSqlDatabase::database(name);
        QSqlQuery q(db);
        q.exec(QStringLiteral("INSERT INTO demo_items (item_pkey, quantity) VALUES ('probe%1', 0)").arg(++written));
        return q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && q.next() && q.value(0).toInt() == 0;
    };
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_db->Url().Path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        ASSERT_TRUE(db.open());
    }
    // Runs on every way out from here on, including a failed check that returns early.
    const auto remove = qScopeGuard([&name] { QSqlDatabase::removeDatabase(name); });
    // The checkpoint must be seen blocked at least once, otherwise the wait below would prove
    // nothing.
    EXPECT_TRUE(Within(5000, [&] { return !checkpointDone(); })) << "the reader never held the checkpoint back";
    EXPECT_TRUE(Within(10000, checkpointDone)) << "the stalled reader still holds the checkpoint back";
    // The clock has run since before the request was sent, so both waits together must stay under
    // 3000 ms, well inside their own time allowances.
    EXPECT_LT(clock.elapsed(), Limit + 2000);
    server->Stop();
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Backends, StatementLimitTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);
