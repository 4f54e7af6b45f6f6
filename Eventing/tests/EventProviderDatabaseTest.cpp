/*
 * Runs the polling event provider against a real server database, through a logged-on client, once
 * per SQL backend. The fixture stops the engine's timer, so a test decides when a poll happens: it
 * writes rows, calls Poll, and reads the rows back with SQL. Handlers may run on the engine's
 * thread, so their results are waited for and not read at once. Besides event rows, the tests
 * cover cron definitions, sending of global events and the service that creates an event.
 */
#include "RecordingConnector.h"
#include "AppServer/PortalUsers.h"
#include "Eventing/quorvel.eventing.engine.h"
#include "Eventing/quorvel.eventing.event.h"
#include "Eventing/quorvel.eventing.eventproviders.h"
#include "EventingTestSupport.h"
#include "ServerFixture.h"
#include "contracts/EventingContract.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwExceptions.h"
#include "vcl/DateTime.h"

#include <QMutex>

#include <atomic>
#include <memory>

#include <stdexcept>

namespace {

// The engine under test runs as Node. OtherNode marks rows that belong to someone else and must be
// left untouched.
const QString Node = QStringLiteral("{AAAAAAAA-0000-0000-0000-000000000001}");
const QString OtherNode = QStringLiteral("{BBBBBBBB-0000-0000-0000-000000000002}");

// A snapshot of one event row, taken by Row. Exists tells a missing row from a row whose columns
// happen to be zero or empty.
struct TRowState
{
    // Values as the tests use them: 1 waiting, 2 reserved, 3 running, 10 done, -1 given up.
    int Status = 0;
    // Goes up by one with a failed attempt: a row inserted with 6 reads 7 after its handler
    // throws.
    int ProcessCount = 0;
    QString ProcessorID;
    bool Exists = false;
};

class EventProviderDatabaseTest : public ServerTest
{
protected:
    // The order matters: the user and its profile must exist before LOGON, and the engine gets its
    // node ID and connection pool before StartEngine.
    void SetUp() override
    {
        ServerTest::SetUp();
        // A skip in the base class only returns from the base SetUp. Without this check the code
        // below would go on as if the server were ready.
        if (IsSkipped())
            return;
        {
            const QString name = NewConnectionName();
            QSqlDatabase db = m_server->Database().Open(name);
            TPortalUsers::CreateUser(m_server->Database(), db, QStringLiteral("events"), QStringLiteral("ev pass 1"));
            // An administrator: the cron definitions are setup rows; who may write what has its own tests.
            m_server->Database().RunNative(
                db,
                QStringLiteral(
                    "INSERT INTO portal_user_profiles (user_name, user_id, role_id, site_id, email, contact_phone, "
                    "mobile_user, restrict_home_site, privileges) VALUES ('events', 'USR-EVENTS', 'ROLE-ADMIN', '', "
                    "'', '', 0, 0, '')"),
                {});
            // Drops this handle first: Qt wants no QSqlDatabase copy left in use when a named
            // connection is removed.
            db = QSqlDatabase();
            TServerDatabase::Close(name);
        }
        m_client = NewClient();
        m_client->Client.Request(QStringLiteral("PortalUserService"), QString(), QStringLiteral("LOGON"),
                                 {QStringLiteral("events"), QStringLiteral("ev pass 1")});
        // The engine works through the pool of the client that has just logged on, so its database
        // calls need that client to stay alive.
        m_engine = TIntf<TInternalEventEngine>(new TInternalEventEngine);
        m_engine->SetNodeID(Node);
        m_engine->SetConnectionPool(&m_client->Pool);
        m_engine->StartEngine();
        m_engine->Timer()->Stop(); // the test drives the polls and their clock
        // Provider 1 is expected to be the polling one; the cast gives null for another type, and
        // the ASSERT then keeps the test body from running.
        m_provider = dynamic_cast<TPollingDatabaseEventProvider*>(m_engine->GetProvider(1).get());
        ASSERT_NE(m_provider, nullptr);
        ASSERT_NE(m_provider->DataModule(), nullptr);
        // Starts at the real time, because InsertEvent computes due times from Now() as well.
        m_clock = Now().Value();
    }

    void TearDown() override
    {
        // Taken down in reverse: first the borrowed provider pointer, then the engine that uses
        // the pool, then the client that owns the pool, and the server last.
        m_provider = nullptr;
        m_engine = nullptr;
        m_client.reset();
        ServerTest::TearDown();
    }

    // One poll, a reservation interval after the last one.
    void Poll()
    {
        // TDateTime counts days, so 2.0 / 86400.0 is two seconds. The third poll therefore runs at
        // the start time plus six seconds, however little real time has passed.
        m_clock += 2.0 / 86400.0;
        m_provider->PollAt(TDateTime(m_clock));
    }

    // Runs a statement through the client, with parameters bound by name. The list may stay empty
    // when the SQL holds its values itself, as the cron inserts do.
    void Exec(const QString& sql, const QList<QPair<const char*, QVariant>>& params = {})
    {
        TMWClientQuery q;
        q.SetClient(&m_client->Client);
        q.SetSQL(sql);
        for (const auto& [name, value] : params)
            q.ParamByName(QString::fromLatin1(name)).Value = value;
        q.ExecSQL();
    }

    // A row of the event table; due now - 1 minute unless told.
    void InsertEvent(const QString& id, int type, int status = 1,
                     const QVariant& processor = QVariant::fromValue(nullptr), int processCount = 0,
                     double dueOffsetDays = -1.0 / 1440.0, const QVariant& target = QVariant::fromValue(nullptr))
    {
        // event_data is built from the ID, so row "global" carries "data of global" and can be
        // recognised after a trip through the messaging. The default offset, -1.0 / 1440.0 of a
        // day, is one minute ago. A null processor means that no node has taken the row.
        Exec(QStringLiteral("INSERT INTO evt_event (event_id, event_type, event_sub_type, event_due, event_status, "
                            "processor_id, created, event_data, event_target, process_count) VALUES (:event_id, "
                            ":event_type, 0, :event_due, :event_status, :processor_id, CURRENT_TIMESTAMP, :event_data, "
                            ":event_target, :process_count)"),
             {{"event_id", id},
              {"event_type", type},
              {"event_due", QVariant::fromValue(TDateTime(Now().Value() + dueOffsetDays))},
              {"event_status", status},
              {"processor_id", processor},
              {"event_data", QStringLiteral("data of ") + id},
              {"event_target", target},
              {"process_count", processCount}});
    }

    // Queries afresh on each call, so repeated calls see what the engine's thread has written
    // meanwhile. A missing row comes back with Exists false and Status 0, a status that no test
    // here waits for.
    TRowState Row(const QString& id)
    {
        TMWClientQuery q;
        q.SetClient(&m_client->Client);
        q.SetSQL(QStringLiteral(
            "select event_status, process_count, processor_id from evt_event where event_id = :event_id"));
        q.ParamByName(QStringLiteral("event_id")).Value = id;
        q.Open();
        TRowState r;
        if (q.RecordCount() == 0)
            return r;
        r.Exists = true;
        r.Status = q.FieldByName(QStringLiteral("event_status"))->AsInteger();
        r.ProcessCount = q.FieldByName(QStringLiteral("process_count"))->AsInteger();
        r.ProcessorID = q.FieldByName(QStringLiteral("processor_id"))->AsString();
        return r;
    }

    // Returns true at once if the row already has the status, so it shows progress only when the
    // row has left its starting value.
    bool WaitForStatus(const QString& id, int status)
    {
        return WaitUntil([&] { return Row(id).Status == status; });
    }

    // Registers a body for one event type. The body may be called from another thread and even
    // after the test has ended, so it should hold shared state by value and not refer to locals.
    void Handle(int type, std::function<void()> body)
    {
        m_engine->AddHandler(type, TIntf<IEventHandler>(new TSimpleEventHandler(type)),
                             [body](void*, const TIntf<IEvent>&) { body(); });
    }

    std::unique_ptr<TTestClient> m_client;
    TIntf<TInternalEventEngine> m_engine;
    // Borrowed from m_engine, which owns the provider; valid only as long as the engine is.
    TPollingDatabaseEventProvider* m_provider = nullptr;
    // The time handed to the provider, in days; moved on by Poll and, where a longer step is
    // needed, by the test itself.
    double m_clock = 0;
};

// The rows are written after the engine has started, so it is the first poll that takes them back.
// Rows in status 2 or 3 with this node as processor return to 1 and lose their processor. Were
// they due, the same poll could reserve them again and status 1 would not be seen.
TEST_P(EventProviderDatabaseTest, StartUpResetTakesBackOnlyThisNodesRows)
{
    const double later = 1.0; // not due: a reset row stays waiting
    InsertEvent(QStringLiteral("mine-reserved"), 1000, 2, Node, 0, later);
    InsertEvent(QStringLiteral("mine-running"), 1000, 3, Node, 0, later);
    InsertEvent(QStringLiteral("theirs-running"), 1000, 3, OtherNode, 0, later);
    Poll();
    EXPECT_EQ(Row(QStringLiteral("mine-reserved")).Status, 1);
    EXPECT_EQ(Row(QStringLiteral("mine-reserved")).ProcessorID, QString());
    EXPECT_EQ(Row(QStringLiteral("mine-running")).Status, 1);
    // Another node may still be working on its row; taking it back would run the event twice.
    const TRowState theirs = Row(QStringLiteral("theirs-running"));
    EXPECT_EQ(theirs.Status, 3);
    EXPECT_EQ(theirs.ProcessorID, OtherNode);
}

TEST_P(EventProviderDatabaseTest, DueRowsForThisNodeAreHandledAndRecorded)
{
    // Shared with the handler: the engine's thread may still deliver after the test body ends.
    const auto handled = std::make_shared<std::atomic<int>>(0);
    Handle(1000, [handled] { ++*handled; });
    // An exception from a handler counts as a failed attempt, and the row's count decides whether
    // it is tried again.
    Handle(1001, [] { throw std::runtime_error("handler failed"); });
    // An entry without a method can never succeed.
    m_engine->AddHandler(1002, TIntf<IEventHandler>(new TSimpleEventHandler(1002)), nullptr);
    // A delegate handler holding no function does nothing and raises nothing, so its row ends as
    // done (10), unlike type 1002, which ends at -1.
    m_engine->RegisterHandler(TIntf<IEventHandler>(new TDelegateEventHandler(1003, nullptr)));
    InsertEvent(QStringLiteral("ok"), 1000);
    InsertEvent(QStringLiteral("fails-first"), 1001);
    // Six attempts are already recorded, so this failure makes seven and the row is given up. The
    // row before it starts at 0, fails once and goes back to waiting.
    InsertEvent(QStringLiteral("fails-seventh"), 1001, 1, QVariant::fromValue(nullptr), 6);
    InsertEvent(QStringLiteral("no-method"), 1002);
    InsertEvent(QStringLiteral("no-delegate"), 1003);
    InsertEvent(QStringLiteral("no-handler"), 1004);
    InsertEvent(QStringLiteral("future"), 1000, 1, QVariant::fromValue(nullptr), 0, 1.0);
    // Due 0.001 days, about 86 seconds, ago: only the target keeps this row from being taken. The
    // next row differs just in naming this node and is handled.
    InsertEvent(QStringLiteral("for-other-node"), 1000, 1, QVariant::fromValue(nullptr), 0, -0.001, OtherNode);
    InsertEvent(QStringLiteral("for-this-node"), 1000, 1, QVariant::fromValue(nullptr), 0, -0.001, Node);
    Poll();

    EXPECT_TRUE(WaitForStatus(QStringLiteral("ok"), 10));
    EXPECT_TRUE(WaitForStatus(QStringLiteral("for-this-node"), 10));
    EXPECT_TRUE(WaitForStatus(QStringLiteral("no-delegate"), 10));
    // Put back for another try: waiting again, one attempt counted and the processor cleared so
    // that the row can be reserved anew.
    ASSERT_TRUE(WaitForStatus(QStringLiteral("fails-first"), 1));
    EXPECT_EQ(Row(QStringLiteral("fails-first")).ProcessCount, 1);
    EXPECT_EQ(Row(QStringLiteral("fails-first")).ProcessorID, QString());
    ASSERT_TRUE(WaitForStatus(QStringLiteral("fails-seventh"), -1));
    EXPECT_EQ(Row(QStringLiteral("fails-seventh")).ProcessCount, 7);
    EXPECT_TRUE(WaitForStatus(QStringLiteral("no-method"), -1));
    // A type without any handler is not given up at once; it is counted and put back like a failed
    // attempt.
    ASSERT_TRUE(WaitForStatus(QStringLiteral("no-handler"), 1));
    EXPECT_EQ(Row(QStringLiteral("no-handler")).ProcessCount, 1);
    EXPECT_EQ(Row(QStringLiteral("future")).Status, 1);
    EXPECT_EQ(Row(QStringLiteral("for-other-node")).Status, 1);
    // "ok" and "for-this-node" make two. "future" and "for-other-node" have the same type, so a
    // wrongly taken row would raise this count.
    EXPECT_EQ(handled->load(), 2);

    // The next poll tries the row put back again.
    Poll();
    // Waits on the count, since the status is 1 both before and after the second attempt while the
    // count goes from 1 to 2.
    ASSERT_TRUE(WaitUntil([&] { return Row(QStringLiteral("fails-first")).ProcessCount == 2; }));
    EXPECT_EQ(Row(QStringLiteral("fails-first")).Status, 1);
}

TEST_P(EventProviderDatabaseTest, GlobalRowIsDoneOnlyOnceItWasSent)
{
    // Nothing is set here but the type and the usual defaults, so type 999 is what makes the
    // provider send the row instead of looking for a handler.
    InsertEvent(QStringLiteral("global"), 999);
    Poll(); // no messaging connection: not sent, so not done
    TRowState r = Row(QStringLiteral("global"));
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.ProcessCount, 1);
    // Held by the test and the engine together, so the recorded messages can still be read after
    // the poll.
    TIntf<TRecordingConnector> connector(new TRecordingConnector);
    m_engine->SetMessagingConnector(TIntf<IMessagingConnector>(connector));
    Poll();
    // Read without waiting: the sending and its record are finished when Poll returns.
    EXPECT_EQ(Row(QStringLiteral("global")).Status, 10);
    // Sent may be written from another thread, so it is read under the connector's mutex.
    QMutexLocker lock(&connector->Mutex);
    ASSERT_EQ(connector->Sent.size(), 1);
    EXPECT_EQ(connector->Sent[0].Subject, QStringLiteral("MSG.EVENTING.QUORVEL"));
    const TIntf<IEvent> sent = TEventSerialiser::Deserialise(connector->Sent[0], m_engine.get());
    EXPECT_EQ(sent->GetEventID(), QStringLiteral("global"));
    EXPECT_EQ(sent->GetEventData(), QStringLiteral("data of global"));
}

TEST_P(EventProviderDatabaseTest, DurableEventsAndCronDefinitionsGoThroughTheTable)
{
    // A durable event without a provider is stored, waiting, and not sent now.
    const TIntf<IEvent> durable = m_engine->CreateEvent();
    durable->SetEventType(1500);
    durable->SetDurable(true);
    // Dispatch has written the row by the time it returns, so Row may read it straight away. No
    // poll has run yet, which is why the status is still 1.
    durable->Dispatch();
    const TRowState stored = Row(durable->GetEventID());
    ASSERT_TRUE(stored.Exists);
    EXPECT_EQ(stored.Status, 1);

    // An enabled definition is loaded and fires in its minute; a disabled one is not loaded.
    // Shared with the handler: the definition fires again each minute, also after the test body ends.
    const auto fired = std::make_shared<std::atomic<int>>(0);
    Handle(1600, [fired] { ++*fired; });
    // The two definitions differ in ID, type and the last column, enabled: 1 here, 0 for c2. The
    // expression matches any minute, so the next poll is sure to fire c1.
    Exec(QStringLiteral(
        "INSERT INTO evt_cron_event (cron_event_id, cron_expression, cron_target, event_type, "
        "event_sub_type, event_data, durable, enabled) VALUES ('c1', '* * * * *', NULL, 1600, 0, 'x', 0, 1)"));
    Exec(QStringLiteral(
        "INSERT INTO evt_cron_event (cron_event_id, cron_expression, cron_target, event_type, "
        "event_sub_type, event_data, durable, enabled) VALUES ('c2', '* * * * *', NULL, 1601, 0, 'x', 0, 0)"));
    Poll();
    const QList<TIntf<ICronEvent>> crons = m_engine->GetCronEvents();
    ASSERT_EQ(crons.size(), 1);
    EXPECT_EQ(crons[0]->GetCronEventID(), QStringLiteral("c1"));
    // One poll so far, so exactly one firing. This check must come before the clock is moved on,
    // because c1 can then fire again.
    EXPECT_TRUE(WaitUntil([&] { return fired->load() == 1; }));

    // A definition persisted through the provider lands in the table.
    const TIntf<ICronEvent> made = m_engine->CreateCronEvent();
    made->SetCronExpression(QStringLiteral("0 9 MON-FRI * *"));
    made->SetEventType(22000);
    made->SetDurable(true);
    made->Persist(1);
    // With the two seconds that Poll adds, the clock moves 63 seconds. The reload then finds c1
    // and the new definition, which makes two; c2 stays out.
    m_clock += 61.0 / 86400.0; // past the reload interval
    Poll();
    EXPECT_EQ(m_engine->GetCronEvents().size(), 2);
}

TEST_P(EventProviderDatabaseTest, CreateEventServiceStoresAWaitingRow)
{
    const TDateTime due = EncodeDateTime(2030, 5, 6, 7, 8, 0, 0);
    // The argument order is fixed by the contract: type, sub-type, the durable flag, data, due
    // time and target. The checks below match the values to their columns.
    const QVariant reply = m_client->Client.Request(
        EventingContract::CreateEvent::Call.Service(), QString(), EventingContract::CreateEvent::Call.Function(),
        {21000, 3, true, QStringLiteral("TAB12CDE"), QVariant::fromValue(due), QVariant()});
    const QString id = reply.toString();
    // 36 characters of a GUID with its hyphens, plus two braces.
    ASSERT_EQ(id.size(), 38);
    TMWClientQuery q;
    q.SetClient(&m_client->Client);
    q.SetSQL(QStringLiteral("select * from evt_event where event_id = :event_id"));
    q.ParamByName(QStringLiteral("event_id")).Value = id;
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("event_type"))->AsInteger(), 21000);
    EXPECT_EQ(q.FieldByName(QStringLiteral("event_sub_type"))->AsInteger(), 3);
    EXPECT_EQ(q.FieldByName(QStringLiteral("event_status"))->AsInteger(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("event_data"))->AsString(), QStringLiteral("TAB12CDE"));
    EXPECT_TRUE(SameDateTime(q.FieldByName(QStringLiteral("event_due"))->AsDateTime(), due));
    // Text in place of the numeric type is refused on the server and reaches the caller as
    // EMWServerError.
    EXPECT_THROW(
        m_client->Client.Request(EventingContract::CreateEvent::Call.Service(), QString(),
                                 EventingContract::CreateEvent::Call.Function(),
                                 {QStringLiteral("x"), 0, false, QString(), QVariant::fromValue(due), QVariant()}),
        EMWServerError);
    // A session without a logged-on user may not create events.
    auto anonymous = NewClient(true, false);
    // The type is a number this time, so the refusal cannot come from the conversion tested just
    // before.
    EXPECT_THROW(anonymous->Client.Request(EventingContract::CreateEvent::Call.Service(), QString(),
                                           EventingContract::CreateEvent::Call.Function(),
                                           {1, 0, false, QString(), QVariant::fromValue(due), QVariant()}),
                 EMWServerError);
}

// Each test above runs once for each backend listed, with BackendName supplying the suffix of its
// name.
INSTANTIATE_TEST_SUITE_P(Backends, EventProviderDatabaseTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);

} // namespace
