/*
 * Sends events between separate engines over a real NATS hub and checks who receives them, how a
 * client picks its host and port, and how it recovers when the hub goes away. A typical test
 * connects its workstations, registers a handler that collects event data in a TReceiver,
 * publishes, and waits for the data to arrive. Tests that need the shared hub take its address
 * from an environment variable and are skipped without it.
 */
#include "AppServer/AppServer.h"
#include "Eventing/MessagingClientImpl.h"
#include "Eventing/quorvel.eventing.engine.h"
#include "Eventing/quorvel.eventing.event.h"
#include "EventingTestSupport.h"
#include "ServerFixture.h"
#include "middleware/mwExceptions.h"
#include "middleware/mwNats.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QString testHubUrl()
{
    return qEnvironmentVariable("QUORVEL_TEST_NATS_URL");
}

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper function the
// test body would carry on. The do/while makes it a single statement.
#define REQUIRE_TEST_HUB()                                                                 \
    do {                                                                                   \
        if (testHubUrl().isEmpty())                                                        \
            GTEST_SKIP() << "QUORVEL_TEST_NATS_URL is not set (scripts/test-services.sh)"; \
    } while (0)

// QUrl::port() gives -1 when the address names no port, so the variable has to include one.
int testHubPort()
{
    return QUrl(testHubUrl()).port();
}

// Events of one type seen by one engine.
struct TReceiver
{
    // Guards Data: the handler appends on delivery while the test's own thread counts and reads.
    QMutex Mutex;
    QStringList Data;
    int Count()
    {
        QMutexLocker lock(&Mutex);
        return int(Data.size());
    }
    // Returns a copy taken under the lock, so the caller can go through it while further events
    // arrive.
    QStringList Seen()
    {
        QMutexLocker lock(&Mutex);
        return Data;
    }
};

void listen(const TIntf<IEventEngine>& AEngine, int AType, TReceiver& AReceiver)
{
    AEngine->RegisterHandler(
        TIntf<IEventHandler>(new TDelegateEventHandler(AType, [&AReceiver](void*, const TIntf<IEvent>& e) {
            QMutexLocker lock(&AReceiver.Mutex);
            AReceiver.Data.append(e->GetEventData());
        })));
}

// Returns without knowing whether anyone got the event; callers wait on the receiver's count.
void publishGlobal(const TIntf<IEventEngine>& AEngine, int AType, const QString& AData)
{
    const TIntf<IEvent> e = AEngine->CreateGlobalEvent();
    e->SetEventType(AType);
    e->SetEventData(AData);
    e->Dispatch();
}

// A client with an engine of its own, as each workstation has.
struct TWorkstation
{
    // Declared before Client, since members are built in this order and Client is given the
    // engine.
    TIntf<IEventEngine> Engine{new TInternalEventEngine};
    TMessagingClient Client{Engine};
};

// A nats-server of the test's own on a free loopback port, to stop and start again.
class THub
{
public:
    THub()
    {
        // Listening on port 0 lets the system choose a free port. The probe closes when the
        // constructor ends, and the number is kept so that a restarted hub comes back where the
        // clients look for it.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
    }
    ~THub() { Stop(); }

    bool Start()
    {
        m_process.start(QStringLiteral("nats-server"), {QStringLiteral("-a"), QStringLiteral("127.0.0.1"),
                                                        QStringLiteral("-p"), QString::number(m_port)});
        if (!m_process.waitForStarted(10000))
            return false;
        // A started process is not yet a listening one, so connections are tried, up to 200 ms
        // each, until one is accepted.
        return WaitUntil([&] {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, m_port);
            return s.waitForConnected(200);
        });
    }
    void Stop()
    {
        // Makes a second call harmless: the destructor stops the hub again after a test has done
        // so.
        if (m_process.state() == QProcess::NotRunning)
            return;
        // Killed without an orderly shutdown, so the clients just lose their connection. Waiting
        // for the end lets Start use the same process object and port again.
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    int Port() const { return m_port; }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace

TEST(MessagingClient, GlobalEventOfOneClientReachesAnothersHandler)
{
    REQUIRE_TEST_HUB();
    TWorkstation a, b;
    ASSERT_TRUE(a.Client.Connect(QStringLiteral("127.0.0.1"), QString(), testHubPort()));
    ASSERT_TRUE(b.Client.Connect(QStringLiteral("127.0.0.1"), QString(), testHubPort()));
    EXPECT_NE(a.Client.NodeID(), b.Client.NodeID());
    // Compared in upper case, because the two may write the same ID in different case.
    EXPECT_EQ(a.Engine->GetNodeID().toUpper(), a.Client.NodeID().toUpper());
    TReceiver received;
    // Only b has a handler, so whatever is received must have come through the hub.
    listen(b.Engine, 998, received);
    publishGlobal(a.Engine, 998, QStringLiteral("{\"bookingNo\":77}"));
    ASSERT_TRUE(WaitUntil([&] { return received.Count() == 1; }));
    EXPECT_EQ(received.Seen().first(), QStringLiteral("{\"bookingNo\":77}"));
}

TEST(MessagingClient, OnlySubjectsUnderMsgAreDelivered)
{
    REQUIRE_TEST_HUB();
    TWorkstation b;
    ASSERT_TRUE(b.Client.Connect(QStringLiteral("127.0.0.1"), QString(), testHubPort()));
    TReceiver received;
    listen(b.Engine, 997, received);
    // A bare connection lets the test choose the subject freely, which Dispatch on an event does
    // not offer.
    TMWNatsConnection raw;
    raw.Connect(testHubUrl());
    TIntf<IEventEngine> sender(new TInternalEventEngine);
    sender->SetNodeID(QStringLiteral("{00000000-0000-0000-0000-0000000000AB}"));
    // The events share type 997, for which b has a handler, so the subject alone decides which of
    // them gets through.
    auto publish = [&](const QString& subject, const QString& data) {
        const TIntf<IEvent> e = sender->CreateGlobalEvent();
        e->SetEventType(997);
        e->SetEventData(data);
        TEventMessage m;
        m.Subject = subject;
        TEventSerialiser::Serialise(e, m);
        raw.Publish(subject, m.Encode());
    };
    publish(QStringLiteral("OTHER.EVENTING.QUORVEL"), QStringLiteral("outside"));
    // Starts with "MSG" but not with "MSG.", so a filter that forgot the dot would let it pass.
    publish(QStringLiteral("MSGX.EVENTING.QUORVEL"), QStringLiteral("lookalike"));
    b.Client.KeepAlive(); // the keep-alive subject is outside "MSG." too
    publish(QStringLiteral("MSG.EVENTING.QUORVEL"), QStringLiteral("inside"));
    raw.Flush();
    // Messages arrive in order: once the last one is in, the earlier ones would have been.
    ASSERT_TRUE(WaitUntil([&] { return received.Count() >= 1; }));
    // Compares the whole list, so an event from one of the other subjects would fail the test even
    // though "inside" arrived.
    EXPECT_EQ(received.Seen(), QStringList{QStringLiteral("inside")});
}

TEST(MessagingClient, HubAnsweringWithAPortIsConnectedOnThatPort)
{
    REQUIRE_TEST_HUB();
    TTestDatabase db(TSqlBackend::SQLite);
    const TMWKey key = TMWKey::Generate();
    TAppServerOptions o;
    // Port 0 lets the system choose; ListenPort gives the real number, which is known only once
    // the server has started.
    o.Port = 0;
    o.DatabaseUrl = db.UrlText();
    o.PasswordIterations = TestPasswordIterations;
    o.SyncCommits = TestSyncCommits;
    o.NatsUrl = testHubUrl();
    TAppServer server(o, key);
    server.Init();
    server.Start();
    TTestClient client(key, server.ListenPort());
    client.Pool.Activate(QStringLiteral("test"));
    TWorkstation w;
    // This overload is given a connection pool in place of a port: the client asks the server,
    // which knows the hub from NatsUrl. The pool must be active by then.
    EXPECT_TRUE(w.Client.Connect(QStringLiteral("127.0.0.1"), QString(), &client.Pool));
    EXPECT_EQ(w.Client.MessagingPort(), testHubPort());
    server.Stop();
}

TEST(MessagingClient, AlternateHostIsTriedOnceAndReportsTheSwitch)
{
    REQUIRE_TEST_HUB();
    TWorkstation w;
    // The hub listens on 127.0.0.1 only: 127.0.0.2 refuses.
    EXPECT_THROW(w.Client.Connect(QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.1"), testHubPort()),
                 EMWException);
    EXPECT_FALSE(w.Client.IsConnected());
    EXPECT_TRUE(w.Client.TryAlternateHost());
    EXPECT_EQ(w.Client.CurrentHost(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(w.Client.TryAlternateHost()); // connected: nothing changes

    TWorkstation none;
    EXPECT_THROW(none.Client.Connect(QStringLiteral("127.0.0.2"), QString(), testHubPort()), EMWException);
    EXPECT_FALSE(none.Client.TryAlternateHost()); // no alternate host
    EXPECT_EQ(none.Client.CurrentHost(), QStringLiteral("127.0.0.2"));

    // Both hosts refuse here, so the switch itself fails and CurrentHost must not be left on
    // 127.0.0.3.
    TWorkstation bad;
    EXPECT_THROW(bad.Client.Connect(QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"), testHubPort()),
                 EMWException);
    EXPECT_FALSE(bad.Client.TryAlternateHost()); // the switch failed: the first host is back
    EXPECT_EQ(bad.Client.CurrentHost(), QStringLiteral("127.0.0.2"));
    EXPECT_FALSE(bad.Client.TryAlternateHost()); // tried once per run
    EXPECT_EQ(bad.Client.CurrentHost(), QStringLiteral("127.0.0.2"));
}

TEST(MessagingClient, KeepAliveBeforeConnectFailsQuietlyForTheTimer)
{
    TWorkstation w;
    // Connect was never called, so this needs no hub and runs without the environment variable.
    EXPECT_THROW(w.Client.KeepAlive(), EMWException); // the timer drops it and tries again
    EXPECT_FALSE(w.Client.IsConnected());
    EXPECT_TRUE(w.Client.KeepAliveTimer()->GetEnabled());
    // In milliseconds: a lost connection is tried again every ten seconds.
    EXPECT_EQ(w.Client.KeepAliveTimer()->GetInterval(), 10000);
}

TEST(MessagingClient, ReconnectsOnTheNextKeepAliveAfterTheHubRestarts)
{
    REQUIRE_TEST_HUB();
    if (QStandardPaths::findExecutable(QStringLiteral("nats-server")).isEmpty())
        GTEST_SKIP() << "nats-server is not installed";
    // A hub of its own, because stopping the shared one would break the other tests.
    THub hub;
    ASSERT_TRUE(hub.Start());
    TWorkstation a, b;
    ASSERT_TRUE(a.Client.Connect(QStringLiteral("127.0.0.1"), QString(), hub.Port()));
    ASSERT_TRUE(b.Client.Connect(QStringLiteral("127.0.0.1"), QString(), hub.Port()));
    TReceiver received;
    listen(b.Engine, 999, received);
    publishGlobal(a.Engine, 999, QStringLiteral("before"));
    ASSERT_TRUE(WaitUntil([&] { return received.Count() == 1; }));

    hub.Stop();
    // Both clients must have noticed the loss first; otherwise IsConnected could still be true
    // from the old connection and the checks after KeepAlive would prove nothing.
    ASSERT_TRUE(WaitUntil([&] { return !a.Client.IsConnected() && !b.Client.IsConnected(); }));
    ASSERT_TRUE(hub.Start());
    // One keep-alive tick each.
    a.Client.KeepAlive();
    b.Client.KeepAlive();
    EXPECT_TRUE(a.Client.IsConnected());
    EXPECT_TRUE(b.Client.IsConnected());
    // b's handler was not registered again, so this arrives only if the reconnect also restored
    // b's subscription. The receiver then holds two entries, "before" and "after".
    publishGlobal(a.Engine, 999, QStringLiteral("after"));
    ASSERT_TRUE(WaitUntil([&] { return received.Count() == 2; }));
    EXPECT_EQ(received.Seen().last(), QStringLiteral("after"));
}
