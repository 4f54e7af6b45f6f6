/*
 * Runs chart clients against an in-process server on a SQLite database, through the first load,
 * polling, push over the hub and the startup tasks. A case starts the server first and then its
 * workstations, because a workstation loads the chart while it is being constructed. Cases then
 * save rows, or replace service functions to record arguments and dictate replies, and watch what
 * reaches the tables and the listener. Polls and pushes arrive through the main thread's event
 * loop, so a case that waits has to keep that loop running. The push case needs a hub named in the
 * environment and is skipped otherwise.
 */
#include "ChartTables.h"

#include "AllocationChart/uAllocationChartClient.h"
#include "AllocationChart/uAllocationChartServiceHelper.h"
#include "AllocationChart/uAllocationChartStartup.h"
#include "Eventing/MessagingClientImpl.h"
#include "Eventing/quorvel.eventing.engine.h"
#include "InProcessAppClient.h"
#include "LogCapture.h"
#include "Source/shell/uClientStartupTasks.h"
#include "TestDatabases.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <thread>

using namespace ChartTables;

namespace {

namespace Chart = AllocationChartContract;

QString hubUrl()
{
    return qEnvironmentVariable("QUORVEL_TEST_NATS_URL");
}

// Returns true as soon as the condition holds, false after ALimitMs. The condition is tested
// before the deadline, so one that already holds succeeds even with a limit of 0.
bool waitUntil(const std::function<bool()>& ACondition, int ALimitMs = 10000)
{
    QDeadlineTimer deadline(ALimitMs);
    while (!ACondition()) {
        if (deadline.hasExpired())
            return false;
        // Work queued for this thread runs only while its events are processed, so a plain sleep
        // here would keep the awaited change from ever arriving.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::yieldCurrentThread();
    }
    return true;
}

// A workstation: an event engine of its own, its messaging client (connected to the hub when
// there is one) and a chart client on both, started with the engine's node id.
struct TWorkstation
{
    // The order of these members matters: Messaging and Chart are built on Engine, and Chart
    // points to Messaging. Destruction runs in reverse, so the chart goes first and the engine
    // last.
    TIntf<IEventEngine> Engine{new TInternalEventEngine};
    TMessagingClient Messaging{Engine};
    TAllocationChartClient Chart{Engine, &Messaging};
    QStringList Seen;

    explicit TWorkstation(bool AHub)
    {
        if (AHub)
            Messaging.Connect(QStringLiteral("127.0.0.1"), QString(), QUrl(hubUrl()).port());
        // Start already fetches the chart, and the listener is set after it, so Seen holds only
        // what comes later.
        Chart.Start(Engine->GetNodeID());
        Chart.SetListener([this](TAllocationChartClient*, TkbmMemTable* ABookings, TkbmMemTable* AVehicles) {
            // The server's rows carry the pick-up time, the cases' own replies a name.
            const QString field = ABookings && ABookings->FindField(QStringLiteral("O_PUTime"))
                                      ? QStringLiteral("O_PUTime")
                                      : QStringLiteral("O_Name");
            Seen.append((ABookings ? Rows(ABookings, QStringLiteral("O_BKVEH"), field) : QStringLiteral("none")) + u'|'
                        + (AVehicles ? QStringLiteral("vehicles") : QStringLiteral("none")));
        });
    }
    // A destructor's body runs before the members are destroyed, so the chart stops while its
    // engine and messaging client still exist.
    ~TWorkstation() { Chart.Stop(); }
    QString Bookings() { return Rows(Chart.BookingTable(), QStringLiteral("O_BKVEH"), QStringLiteral("O_PUTime")); }
};

// A server of the test's own (with the hub when asked) and the program's server calls on it.
class AllocationChartServerTest : public testing::Test
{
protected:
    // The service helper is one instance for the whole process. Freeing it before and after each
    // case keeps a case from working with one that another case left behind.
    void SetUp() override { TAllocationChartServiceHelper::FreeInstance(); }
    void TearDown() override
    {
        // The helper goes before the server, so it does not outlive the server it was used with.
        TAllocationChartServiceHelper::FreeInstance();
        m_app.reset();
    }
    void StartServer(bool AHub)
    {
        m_app = std::make_unique<TInProcessAppClient>(m_db.UrlText(), AHub ? hubUrl() : QString());
        // The client and the booking go in before Save adds V1, which refers to booking B1. Each
        // case therefore starts with one chart row, V1 at 08:00.
        m_app->Exec(QStringLiteral(
            "insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\") values ('#C1', 'Ada Hirer', 'P')"));
        m_app->Exec(QStringLiteral(
            "insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\") values ('B1', 'BOOKING', '#C1')"));
        Save(QStringLiteral("V1"), QStringLiteral("08:00"));
    }
    // A booking vehicle row saved by a client of the server (one commit).
    void Save(const QString& AKey, const QString& APickUpTime)
    {
        // A key that is already there is updated, so saving V1 a second time changes its pick-up
        // time instead of adding a row. The values are listed in the order of the placeholders in
        // each statement: key first for the insert, time first for the update.
        if (m_app->Rows(QStringLiteral("select \"BKVeh\" from \"BookVehicle\" where \"BKVeh\" = '%1'").arg(AKey))
                .isEmpty())
            m_app->Exec(QStringLiteral(
                            "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"PUTime\") "
                            "values (:k, 'B1', 1, 'BOOKING', :t)"),
                        {AKey, APickUpTime});
        else
            m_app->Exec(QStringLiteral("update \"BookVehicle\" set \"PUTime\" = :t where \"BKVeh\" = :k"),
                        {APickUpTime, AKey});
    }
    // Replaces a function of the chart service with one that records the stamps it is sent.
    void Record(const TServiceFunction& AFunction, QList<QVariantList>& ACalls, std::function<QVariant()> AReply = {})
    {
        // The handler is copied before the replacement, so that calls can still be passed on to it
        // when no AReply is given. AFunction has to be registered already.
        const TServiceHandler real =
            m_app->Server().Services().Find(AFunction.Service(), AFunction.Function())->Handler;
        m_app->Server().Services().Replace(
            AFunction.Service(), AFunction.Function(),
            [real, &ACalls, AReply](TServiceContext& ctx, const QVariantList& args) {
                // ACalls is held by reference and must live as long as calls can come in. AReply
                // runs anew for each call, so its answer may change between calls.
                ACalls.append(args);
                return AReply ? AReply() : real(ctx, args);
            },
            TServiceRight::AnyUser());
    }

    // Declared before m_app, so the database outlives the server that works on it.
    TTestDatabase m_db{TSqlBackend::SQLite};
    std::unique_ptr<TInProcessAppClient> m_app;
};

double stampOf(const QVariant& AValue)
{
    return AValue.value<TDateTime>().Value();
}

TEST_F(AllocationChartServerTest, AFullLoadAlwaysAsksWith1900AndTakesTheServersStamps)
{
    StartServer(false);
    QList<QVariantList> calls;
    // Recording starts before the workstation exists, because its constructor makes the first of
    // the two calls counted below.
    Record(Chart::GetInitialData::Call, calls);
    TWorkstation w(false);
    EXPECT_EQ(w.Bookings(), QStringLiteral("V1=08:00"));
    const double loaded = w.Chart.BookingsStamp().Value();
    EXPECT_GT(loaded, TAllocationChartClient::NoStamp().Value());
    // By now the client holds a later stamp, so this second call is the one that shows a full load
    // does not send it.
    w.Chart.GetInitialData();
    ASSERT_EQ(calls.size(), 2);
    for (const QVariantList& args : calls) {
        EXPECT_EQ(stampOf(At(args, Chart::Arg::BookingsStamp)), EncodeDate(1900, 1, 1).Value());
        EXPECT_EQ(stampOf(At(args, Chart::Arg::VehiclesStamp)), EncodeDate(1900, 1, 1).Value());
    }
}

TEST_F(AllocationChartServerTest, APolledFullReplyReachesTheListenerOnceADeltaTwice)
{
    StartServer(false);
    TWorkstation w(false);
    QList<QVariantList> calls;
    QVariant next = Reply(1, 45000, 45000, Bookings({{"K1", "BOOKING", "Ada", 45000}}), Vehicles({}));
    // The lambda reads next by reference, so assigning to next decides what the following poll is
    // answered.
    Record(Chart::PollForUpdates::Call, calls, [&] { return next; });
    w.Chart.PollForUpdates();
    // Applying a full reply calls nobody, so this single call is the poll's own closing one, which
    // carries no tables.
    EXPECT_EQ(w.Seen, QStringList{QStringLiteral("none|none")});
    EXPECT_EQ(w.Chart.BookingsStamp().Value(), 45000.0);
    next = Reply(2, 0, 0, Bookings({{"K2", "BOOKING", "Bob", 45000.5}}), Null());
    w.Seen.clear();
    w.Chart.PollForUpdates();
    // First the call for the merged rows, then the closing call without tables that each of these
    // polls makes.
    EXPECT_EQ(w.Seen, (QStringList{QStringLiteral("K2=Bob|none"), QStringLiteral("none|none")}));
    // The poll sent the stamps the client held.
    ASSERT_EQ(calls.size(), 2);
    // calls[1] is the second poll, and 45000 is the stamp that the full reply to the first one
    // brought.
    EXPECT_EQ(stampOf(At(calls[1], Chart::Arg::BookingsStamp)), 45000.0);
}

TEST_F(AllocationChartServerTest, ABookingSavedThroughOneWorkstationReachesTheOtherByPush)
{
    if (hubUrl().isEmpty())
        GTEST_SKIP() << "QUORVEL_TEST_NATS_URL is not set";
    StartServer(true);
    TWorkstation a(true), b(true);
    ASSERT_FALSE(b.Chart.IsPollMode());
    // Subscribing has to come before the save: as workstation a shows below, a change pushed while
    // a client is not subscribed does not reach its table.
    b.Chart.Subscribe();
    Save(QStringLiteral("V2"), QStringLiteral("09:30"));
    ASSERT_TRUE(waitUntil([&] { return b.Bookings() == QStringLiteral("V1=08:00,V2=09:30"); }));
    EXPECT_EQ(b.Seen, QStringList{QStringLiteral("V2=09:30|none")});
    Save(QStringLiteral("V1"), QStringLiteral("10:00"));
    ASSERT_TRUE(waitUntil([&] { return b.Bookings() == QStringLiteral("V1=10:00,V2=09:30"); }));
    // The other workstation did not subscribe: what was pushed to b is not for it.
    EXPECT_EQ(a.Bookings(), QStringLiteral("V1=08:00"));
    EXPECT_TRUE(a.Seen.isEmpty());
    b.Chart.Unsubscribe();
}

TEST_F(AllocationChartServerTest, InPollModeTheTimersTickFindsTheChangeAndAStopEndsAWaitingTick)
{
    StartServer(false); // no hub: the server asks for polling
    TWorkstation w(false);
    ASSERT_TRUE(w.Chart.PollOnly());
    // The timer counts in milliseconds, so this is a poll every 30 seconds, too long to wait for;
    // the case calls OnPollTimer itself instead.
    EXPECT_EQ(w.Chart.PollTimer()->GetInterval(), 30000);
    w.Chart.Subscribe();
    EXPECT_TRUE(w.Chart.PollTimer()->GetEnabled());
    Save(QStringLiteral("V2"), QStringLiteral("09:30"));
    // One tick, driven from a thread of its own as the timer's would be: it hands the poll to
    // this (the main) thread and waits for it.
    std::thread tick([&] { w.Chart.OnPollTimer(); });
    // The main thread has to process events here, because joining at once would leave the tick
    // waiting for this thread and this thread for the tick. The result is kept and checked after
    // the join: a failed ASSERT would return with the thread still joinable, and destroying such a
    // std::thread ends the program.
    const bool found = waitUntil([&] { return w.Bookings() == QStringLiteral("V1=08:00,V2=09:30"); });
    tick.join();
    EXPECT_TRUE(found);
    EXPECT_EQ(w.Seen, (QStringList{QStringLiteral("V2=09:30|none"), QStringLiteral("none|none")}));

    // A tick waiting for a main thread that does not come to it: the stop ends the wait.
    Save(QStringLiteral("V3"), QStringLiteral("11:00"));
    std::thread waiting([&] { w.Chart.OnPollTimer(); });
    QThread::yieldCurrentThread();
    // No events are processed between the start of the tick and this stop, so its poll cannot run.
    // The stop must come before the join, or the two threads would wait for each other.
    w.Chart.Stop();
    waiting.join();
    QCoreApplication::processEvents(); // the poll queued for the stopped client does nothing
    // V3 is in the database but not in the table, which shows that the queued poll did not run
    // after the stop.
    EXPECT_EQ(w.Bookings(), QStringLiteral("V1=08:00,V2=09:30"));
    EXPECT_FALSE(w.Chart.PollTimer()->GetEnabled());
}

TEST_F(AllocationChartServerTest, AServerIntervalOfZeroOrLessPollsAtTheMinimum)
{
    StartServer(false);
    for (int seconds : {0, -5}) {
        // Replaced before the workstation is made, since its constructor is where the chart takes
        // up the interval. The second element is that interval in seconds: 0 and -5 must both end
        // up as the minimum, times 1000 for the timer.
        m_app->Server().Services().Replace(
            QStringLiteral("messaging_service"), QStringLiteral("GetConnectionSettings"),
            [seconds](TServiceContext&, const QVariantList&) {
                return QVariant(QVariantList{4222, seconds, true});
            },
            TServiceRight::AnyUser());
        TWorkstation w(false);
        EXPECT_EQ(w.Chart.PollTimer()->GetInterval(), TAllocationChartClient::MinimumPollSeconds * 1000) << seconds;
    }
}

TEST_F(AllocationChartServerTest, TheStartupTasksStartTheChartWithTheEnginesNodeAndARefusedStartIsLogged)
{
    StartServer(false);
    // The startup task works on the process-wide chart client, not on a TWorkstation, so one left
    // by an earlier case is freed first.
    FreeAllocationChartClient();
    TRegistration task = RegisterAllocationChartStartup();
    TClientStartupTasks::Start();
    EXPECT_EQ(AllocationChartClient()->NodeID(), TEventEngine::GetInstance()->GetNodeID());
    EXPECT_FALSE(AllocationChartClient()->NodeID().isEmpty());
    EXPECT_EQ(Rows(AllocationChartClient()->BookingTable(), QStringLiteral("O_BKVEH"), QStringLiteral("O_PUTime")),
              QStringLiteral("V1=08:00"));
    TClientStartupTasks::Stop();

    m_app->Server().Services().Replace(
        Chart::GetInitialData::Call.Service(), Chart::GetInitialData::Call.Function(),
        [](TServiceContext&, const QVariantList&) -> QVariant { throw Exception(QStringLiteral("chart refused")); },
        TServiceRight::AnyUser());
    // Frees the client that has already loaded V1, so the second start has to make its first load
    // again and meets the refusal.
    FreeAllocationChartClient();
    TLogCapture log;
    // The refusal must end in the log and not in an exception, so that a chart that cannot load
    // does not stop the rest of the startup.
    EXPECT_NO_THROW(TClientStartupTasks::Start());
    EXPECT_TRUE(log.Messages(QStringLiteral("ERROR"))
                    .join(u'\n')
                    .contains(QStringLiteral("The allocation chart did not start: chart refused")))
        << log.Messages(QStringLiteral("ERROR")).join(u'\n').toStdString();
    EXPECT_FALSE(TEventEngine::GetInstance()->GetNodeID().isEmpty());
    TClientStartupTasks::Stop();
    // Takes back what the case set up for the whole process, so that a later start does not run
    // this task and later cases find no client left over.
    task.Reset();
    FreeAllocationChartClient();
    TMessagingClient::FreeInstance();
}

} // namespace
