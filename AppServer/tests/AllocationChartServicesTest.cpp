/*
 * Drives the allocation chart's services through a test client and compares the returned tables
 * with rows the tests wrote. A test takes a full reply, keeps its stamps, changes a row and polls
 * with those stamps, so the stamps have to be read before the change. The subscription test goes
 * further: two more servers on the same database push deltas over NATS, and a listener collects
 * them under a mutex. Tables are flattened to sorted text, so one string comparison covers rows
 * and values.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "contracts/AllocationChartContract.h"
#include "contracts/BookingServiceContract.h"
#include "contracts/EventMessageContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwNats.h"
#include "middleware/mwVariantCodec.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>

#include <thread>

namespace {

namespace Chart = AllocationChartContract;
using R = Chart::Reply;

QString hubUrl()
{
    return qEnvironmentVariable("QUORVEL_TEST_NATS_URL");
}

// Runs this thread's Qt events between checks, so work queued to it goes on while the test waits.
// The condition is tested before the deadline, so one that already holds gives true even with a
// limit of 0. It is called many times and must not change what it tests.
bool waitUntil(const std::function<bool()>& ACondition, int ALimitMs = 10000)
{
    QDeadlineTimer deadline(ALimitMs);
    while (!ACondition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::yieldCurrentThread();
    }
    return true;
}

// The rows of a reply's table as "key:column" (in key order), or "null".
QString rowsOf(const QVariant& ATable, const QString& AKey, const QString& AColumn)
{
    // A delta sends null for an unchanged table. The word null keeps that apart from a table that
    // came but has no rows, which gives an empty string.
    if (ATable.isNull() || !ATable.isValid())
        return QStringLiteral("null");
    TkbmMemTable t;
    t.LoadFromVariant(ATable);
    QStringList rows;
    for (t.First(); !t.Eof(); t.Next()) {
        // Only the rows the test wrote: the schema seeds vehicles of its own.
        if (AKey == QStringLiteral("RegistrationNo")
            && !t.FieldByName(AKey)->AsString().startsWith(QStringLiteral("TST")))
            continue;
        rows.append(t.FieldByName(AKey)->AsString() + u':' + t.FieldByName(AColumn)->AsString());
    }
    rows.sort();
    return rows.join(u',');
}

double stampOf(const QVariant& AValue)
{
    return AValue.value<TDateTime>().Value();
}

class AllocationChartServicesTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // A skip in the base SetUp returns from that function alone; without this check the lines
        // below would still run for a skipped test.
        if (IsSkipped())
            return;
        m_client = NewClient();
        Exec(QStringLiteral(
            "insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\") values ('#C1', 'Ada Hirer', 'P')"));
        // Each text splits at the colon into number and status: B1 becomes booking B1 with vehicle
        // row V1. B3's status keeps a blank on either side, and the full reply is still expected
        // to leave it out, so padding must not hide a closed status.
        for (const char* b : {"B1:BOOKING", "B2:CANCELLED", "B3: ENQUIRY "}) {
            const QStringList p = QString::fromLatin1(b).split(u':');
            Exec(QStringLiteral(
                     "insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\") values (:n, :s, '#C1')"),
                 {p[0], p[1]});
            Exec(
                QStringLiteral(
                    "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\") "
                    "values (:k, :n, 1, :s, 'TST1 AAA')"),
                {QStringLiteral("V") + p[0].mid(1), p[0], p[1]});
        }
        // OFF_FLEET and OFF FLEET are different statuses here: the full reply drops TST2 for the
        // first and keeps TST3 with the second.
        for (const char* v : {"TS1:TST1 AAA:ON HIRE", "TS2:TST2 XYZ:OFF_FLEET", "TS3:TST3 OFF:OFF FLEET"}) {
            const QStringList p = QString::fromLatin1(v).split(u':');
            Exec(QStringLiteral(
                     "insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", \"Group\", \"Model\") "
                     "values (:s, :r, 'A', 'Corsa')"),
                 {p[0], p[1]});
            Exec(QStringLiteral("insert into \"Vehicle Stats\" (\"Registration No\", \"Status\") values (:r, :s)"),
                 {p[1], p[2]});
        }
    }

    void Exec(const QString& sql, const QVariantList& values = {}) { ExecOnServer(m_client->Client, sql, values); }

    QVariantList Call(const TServiceFunction& AFunction, const QVariantList& AArgs, TTestClient* AClient = nullptr)
    {
        return (AClient ? AClient : m_client.get())
            ->Client.Request(AFunction.Service(), AFunction.Version(), AFunction.Function(), AArgs)
            .toList();
    }
    QVariantList Poll(double ABookings, double AVehicles)
    {
        return Call(Chart::PollForUpdates::Call,
                    Chart::Args(QVariant::fromValue(TDateTime(ABookings)), QVariant::fromValue(TDateTime(AVehicles))));
    }
    QVariantList Full()
    {
        // 2.0 is passed as the stamp of a client that has none; the same value in a poll brings a
        // full reply.
        const QVariant none = QVariant::fromValue(TDateTime(2.0));
        return Call(Chart::GetInitialData::Call, Chart::Args(none, none));
    }

    std::unique_ptr<TTestClient> m_client;
};

TEST_P(AllocationChartServicesTest, AFullReplyHoldsTheChartsRowsWithoutTheClosedOnes)
{
    const QVariantList full = Full();
    ASSERT_TRUE(Complete<R>(full));
    EXPECT_EQ(At(full, R::Kind).toInt(), int(Chart::Kind::Full));
    // In a full reply the two stamps are equal, which is what lets the other tests keep one of
    // them and send it for both tables.
    EXPECT_EQ(stampOf(At(full, R::BookingsStamp)), stampOf(At(full, R::VehiclesStamp)));
    EXPECT_EQ(rowsOf(At(full, R::Bookings), QStringLiteral("O_BKVEH"), QStringLiteral("O_Status")),
              QStringLiteral("V1:BOOKING"));
    EXPECT_EQ(rowsOf(At(full, R::Bookings), QStringLiteral("O_BKVEH"), QStringLiteral("O_Name")),
              QStringLiteral("V1:Ada Hirer"));
    EXPECT_EQ(rowsOf(At(full, R::Vehicles), QStringLiteral("RegistrationNo"), QStringLiteral("VStatus")),
              QStringLiteral("TST1 AAA:ON HIRE,TST3 OFF:OFF FLEET"));
    // The stamp is the last change of a row, as a date-time.
    TkbmMemTable t;
    t.LoadFromVariant(At(full, R::Bookings));
    EXPECT_EQ(t.FieldByName(QStringLiteral("O_UPDATEDAT"))->DataType(), ftDateTime);
    // No row may be newer than the stamp sent with it, or the next poll from that stamp would send
    // it a second time.
    EXPECT_LE(t.FieldByName(QStringLiteral("O_UPDATEDAT"))->AsFloat(), stampOf(At(full, R::BookingsStamp)));
    // A client that holds no stamps yet is sent everything.
    EXPECT_EQ(At(Poll(2.0, 2.0), R::Kind).toInt(), int(Chart::Kind::Full));
}

TEST_P(AllocationChartServicesTest, ADeltaHoldsWhatChangedAfterTheStampsAndNullForAnUnchangedTable)
{
    const QVariantList full = Full();
    const double stamp = stampOf(At(full, R::BookingsStamp));
    // Nothing has changed since the stamp, yet the kind is Delta and not Full: the nulls tell the
    // client to keep the rows it has.
    QVariantList delta = Poll(stamp, stamp);
    EXPECT_EQ(At(delta, R::Kind).toInt(), int(Chart::Kind::Delta));
    EXPECT_TRUE(At(delta, R::Bookings).isNull());
    EXPECT_TRUE(At(delta, R::Vehicles).isNull());

    // Changed bookings come back, also the ones now cancelled, so that clients drop them.
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'CANCELLED' where \"Booking No\" = 'B1'"));
    // The line above changes B1's Booking row and leaves V1 alone; this one changes V3 and leaves
    // its booking alone. Both chart rows are expected back, so a change in either table counts. V3
    // comes although a full reply leaves it out.
    Exec(QStringLiteral("update \"BookVehicle\" set \"PUTime\" = '10:00' where \"BKVeh\" = 'V3'"));
    delta = Poll(stamp, stamp);
    EXPECT_EQ(rowsOf(At(delta, R::Bookings), QStringLiteral("O_BKVEH"), QStringLiteral("O_Status")),
              QStringLiteral("V1:CANCELLED,V3: ENQUIRY "));
    EXPECT_TRUE(At(delta, R::Vehicles).isNull());
    EXPECT_GT(stampOf(At(delta, R::BookingsStamp)), stamp);

    Exec(
        QStringLiteral("update \"Vehicle Stats\" set \"Status\" = 'OFF_FLEET' where \"Registration No\" = 'TST1 AAA'"));
    // The bookings stamp moves on to the last reply's while the vehicles one stays where it was:
    // the cancelled booking is not repeated, and the vehicle changed just now is found.
    delta = Poll(stampOf(At(delta, R::BookingsStamp)), stamp);
    EXPECT_TRUE(At(delta, R::Bookings).isNull());
    EXPECT_EQ(rowsOf(At(delta, R::Vehicles), QStringLiteral("RegistrationNo"), QStringLiteral("VStatus")),
              QStringLiteral("TST1 AAA:OFF_FLEET"));
}

TEST_P(AllocationChartServicesTest, ASaveThroughTheResolverAndOneThroughABookingServiceBothMoveTheStamp)
{
    const double before = stampOf(At(Full(), R::BookingsStamp));
    TMWClientQuery q;
    q.SetClient(&m_client->Client);
    q.SetSQL(QStringLiteral("select * from \"BookVehicle\" where \"BKVeh\" = 'V1'"));
    q.SetTableName(QStringLiteral("BookVehicle"));
    q.SetKeyFields(QStringLiteral("BKVeh"));
    q.Open();
    q.Edit();
    q.FieldByName(QStringLiteral("ReturnTime"))->SetAsString(QStringLiteral("17:00"));
    // A stamp the client writes itself is not the one that counts.
    q.FieldByName(QStringLiteral("UPDATEDAT"))->SetAsFloat(1000.0);
    q.Post();
    ASSERT_TRUE(TMWClientTransactionResolver(&m_client->Client).Resolve({&q}));
    QVariantList delta = Poll(before, before);
    EXPECT_EQ(rowsOf(At(delta, R::Bookings), QStringLiteral("O_BKVEH"), QStringLiteral("O_ReturnTime")),
              QStringLiteral("V1:17:00"));
    const double afterResolve = stampOf(At(delta, R::BookingsStamp));
    EXPECT_GT(afterResolve, before);

    namespace Vdt = BookingServiceContract::UpdateVehicleDateTime;
    Call(Vdt::Call, Vdt::Args(QStringLiteral("TST1 AAA")));
    // The bookings stamp is sent for the vehicles too, which works only if both tables' stamps
    // rise on one scale. The vehicle comes back with the status it had, so the service call moves
    // its stamp without changing its status.
    delta = Poll(afterResolve, afterResolve);
    EXPECT_TRUE(At(delta, R::Bookings).isNull());
    EXPECT_EQ(rowsOf(At(delta, R::Vehicles), QStringLiteral("RegistrationNo"), QStringLiteral("VStatus")),
              QStringLiteral("TST1 AAA:ON HIRE"));
    EXPECT_GT(stampOf(At(delta, R::VehiclesStamp)), afterResolve);
}

TEST_P(AllocationChartServicesTest, RowsWrittenInOneStatementOrAtOnceGetDistinctRisingStamps)
{
    // Many rows in one statement, and two writers at once: no two rows share a stamp, so a
    // delta from any stamp a client holds misses none of the rows written after it.
    for (int i = 0; i < 20; ++i)
        Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\") values (:k, "
                            "'B1', :n, 'BOOKING')"),
             {QStringLiteral("M%1").arg(i), i + 2});
    // The writers take separate rows: with i as 0 and 1 they update M0 to M9 and M10 to M19, so i
    // = 1 and j = 3 sets M13 to 03:00. They compete for stamps, not for rows.
    RunAtOnce(m_key, {m_server.get(), m_server.get()}, [](TTestClient& c, int i) {
        for (int j = 0; j < 10; ++j)
            ExecOnServer(c.Client, QStringLiteral("update \"BookVehicle\" set \"PUTime\" = :t where \"BKVeh\" = :k"),
                         {QStringLiteral("0%1:00").arg(j), QStringLiteral("M%1").arg(i * 10 + j)});
    });
    Exec(QStringLiteral("update \"BookVehicle\" set \"ReturnTime\" = '09:00' where \"BookingNo\" = 'B1'"));
    // count(distinct) passes over nulls, so the two counts agree only if every row has a stamp and
    // no two have the same.
    EXPECT_EQ(ValueOnServer(m_client->Client, QStringLiteral("select count(*) from \"BookVehicle\"")),
              ValueOnServer(m_client->Client, QStringLiteral("select count(distinct UPDATEDAT) from \"BookVehicle\"")));
}

TEST_P(AllocationChartServicesTest, ASubscribedNodeIsPushedItsDeltaAfterEachCommitOnEveryServerOfTheDatabase)
{
    if (hubUrl().isEmpty())
        GTEST_SKIP() << "QUORVEL_TEST_NATS_URL is not set";
    // Two servers on one database and one hub; the node subscribes on the first.
    auto serverWithHub = [&] {
        TAppServerOptions o;
        o.Port = 0;
        o.DatabaseUrl = m_db->UrlText();
        o.NatsUrl = hubUrl();
        o.PasswordIterations = TestPasswordIterations;
        o.SyncCommits = TestSyncCommits;
        auto s = std::make_unique<TAppServer>(o, m_key);
        s->Start();
        return s;
    };
    auto first = serverWithHub();
    auto second = serverWithHub();
    ASSERT_TRUE(first->Messaging() && second->Messaging());
    TTestClient a(m_key, first->ListenPort());
    a.Pool.Activate(QStringLiteral("a"));
    LogOnTestUser(*first, a.Pool);
    TTestClient b(m_key, second->ListenPort());
    b.Pool.Activate(QStringLiteral("b"));
    LogOnTestUser(*second, b.Pool);

    // Written by the listener's callback and read by the test, both under Mutex. It is declared
    // before the listener and so outlives it, which keeps the reference the callback captured
    // valid.
    struct TSeen
    {
        QMutex Mutex;
        QList<QVariantList> Replies;
        QStringList Nodes;
    } seen;
    TMWNatsConnection listener;
    listener.Connect(hubUrl());
    listener.Subscribe(QString::fromLatin1(EventMessageContract::GlobalSubject),
                       [&seen](const QString&, const QByteArray& data) {
                           using P = EventMessageContract::Element;
                           using H = EventMessageContract::Header;
                           const QVariantList parts = TMWVariantCodec::Decode(data).toList();
                           const QVariantList header = At(parts, P::Header).toList();
                           if (At(header, H::EventType).toInt() != Chart::UpdateEventType)
                               return;
                           QMutexLocker lock(&seen.Mutex);
                           seen.Nodes.append(At(header, H::EventData).toString());
                           seen.Replies.append(At(parts, P::Args).toList().value(0).toList());
                       });
    listener.Flush();
    // Takes the mutex itself, and QMutex is not recursive, so calling this with the lock held
    // would deadlock.
    auto count = [&] {
        QMutexLocker lock(&seen.Mutex);
        return seen.Replies.size();
    };

    const QString node = QStringLiteral("{5A0E1B2C-0000-4000-8000-000000000001}");
    const double stamp = stampOf(At(Full(), R::BookingsStamp));
    Call(Chart::SubscribeForUpdates::Call,
         Chart::SubscribeForUpdates::Args(node, QVariant::fromValue(TDateTime(stamp)),
                                          QVariant::fromValue(TDateTime(stamp))),
         &a);

    ExecOnServer(a.Client, QStringLiteral("update \"BookVehicle\" set \"PUTime\" = '08:00' where \"BKVeh\" = 'V1'"));
    // Waiting here before the next commit gives each change a delta of its own; two commits in
    // quick succession might be answered by one, and the count of two would not be reached.
    ASSERT_TRUE(waitUntil([&] { return count() == 1; }));
    // The second server pushes to the node the first holds, from the stamps last sent.
    ExecOnServer(b.Client, QStringLiteral("update \"BookVehicle\" set \"PUTime\" = '09:00' where \"BKVeh\" = 'V3'"));
    ASSERT_TRUE(waitUntil([&] { return count() == 2; }));
    {
        QMutexLocker lock(&seen.Mutex);
        EXPECT_EQ(seen.Nodes, (QStringList{node, node}));
        EXPECT_EQ(At(seen.Replies[0], R::Kind).toInt(), int(Chart::Kind::Delta));
        EXPECT_EQ(rowsOf(At(seen.Replies[0], R::Bookings), QStringLiteral("O_BKVEH"), QStringLiteral("O_PUTime")),
                  QStringLiteral("V1:08:00"));
        // V1 is not repeated: the second server starts from the stamps of the first push, not from
        // those given at the subscription.
        EXPECT_EQ(rowsOf(At(seen.Replies[1], R::Bookings), QStringLiteral("O_BKVEH"), QStringLiteral("O_PUTime")),
                  QStringLiteral("V3:09:00"));
        EXPECT_TRUE(At(seen.Replies[1], R::Vehicles).isNull());
    }
    // A commit that changed no row of the chart pushes nothing; an unsubscribed node hears nothing.
    ExecOnServer(a.Client, QStringLiteral("update \"Client\" set \"Name\" = 'Ada Lovelace'"));
    // Sent through the second server although the node subscribed on the first, so the
    // subscription has to be shared between them.
    Call(Chart::UnsubscribeForUpdates::Call, Chart::UnsubscribeForUpdates::Args(node), &b);
    ExecOnServer(a.Client, QStringLiteral("update \"BookVehicle\" set \"PUTime\" = '11:00' where \"BKVeh\" = 'V1'"));
    listener.Flush();
    EXPECT_EQ(count(), 2);
    first->Stop();
    second->Stop();
}

INSTANTIATE_TEST_SUITE_P(Backends, AllocationChartServicesTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);

} // namespace
