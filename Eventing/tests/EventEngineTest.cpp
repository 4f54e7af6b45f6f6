/*
 * Exercises the event engine from outside: registering handlers, delivering local events on
 * another thread or in the main thread, sending global ones through a connector, and starting,
 * stopping and polling its providers. Most tests start an engine, register a handler that records
 * what it receives, dispatch events and wait for the record to fill. Since delivery runs on
 * another thread, the record has its own mutex, and a test waits before it looks.
 */
#include "RecordingConnector.h"
#include "Eventing/quorvel.eventing.engine.h"
#include "Eventing/quorvel.eventing.event.h"
#include "Eventing/quorvel.eventing.eventproviders.h"
#include "EventingTestSupport.h"
#include "vcl/Exceptions.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

const QString NodeID = QStringLiteral("{12345678-aaaa-bbbb-cccc-1234567890ab}");

// The node id has to be set before the start, because an engine without one starts nothing.
TIntf<TInternalEventEngine> startedEngine()
{
    TIntf<TInternalEventEngine> e(new TInternalEventEngine);
    e->SetNodeID(NodeID);
    e->StartEngine();
    return e;
}

// What a handler received. The three lists grow together under the mutex, so one index refers to
// the same event in each.
struct TSeen
{
    QMutex Mutex;
    QList<TIntf<IEvent>> Events;
    QList<void*> Senders;
    QList<QThread*> Threads;
    // Takes the mutex itself, so a test calls it before locking the record; doing so afterwards
    // would deadlock.
    int Count()
    {
        QMutexLocker lock(&Mutex);
        return int(Events.size());
    }
};

// The record is captured by reference, so no event may reach the handler once the record is gone.
TIntf<TDelegateEventHandler> recordingHandler(int AType, TSeen& ASeen)
{
    return TIntf<TDelegateEventHandler>(
        new TDelegateEventHandler(AType, [&ASeen](void* sender, const TIntf<IEvent>& e) {
            QMutexLocker lock(&ASeen.Mutex);
            ASeen.Events.append(e);
            ASeen.Senders.append(sender);
            ASeen.Threads.append(QThread::currentThread());
        }));
}

} // namespace

TEST(EventEngine, NodeIDIsAGuidWithBraces)
{
    TIntf<IEventEngine> e(new TInternalEventEngine);
    // Given without braces and in mixed case; the engine adds the braces, and the comparison
    // ignores case.
    e->SetNodeID(QStringLiteral("12345678-AAAA-bbbb-cccc-1234567890AB"));
    EXPECT_EQ(e->GetNodeID().toUpper(), NodeID.toUpper());
    EXPECT_THROW(e->SetNodeID(QStringLiteral("not a guid")), EConvertError);
}

TEST(EventEngine, HandlersRegisterOncePerType)
{
    TIntf<IEventEngine> e(new TInternalEventEngine);
    TSeen seen;
    const auto first = recordingHandler(997, seen);
    EXPECT_FALSE(e->HasHandler(997));
    EXPECT_TRUE(e->RegisterHandler(TIntf<IEventHandler>(first)));
    EXPECT_TRUE(e->HasHandler(997));
    try {
        // The first handler stays in place; a second one for the same type is refused with an
        // exception, not swapped in.
        e->RegisterHandler(TIntf<IEventHandler>(recordingHandler(997, seen)));
        ADD_FAILURE() << "second handler accepted";
    } catch (const Exception& ex) {
        EXPECT_EQ(ex.Message(), QStringLiteral("Attempt to register duplicate event handler"));
    }
    e->UnregisterHandler(997);
    EXPECT_FALSE(e->HasHandler(997));
    // The one reference left is the local variable.
    EXPECT_EQ(first->RefCount(), 1); // the dictionary let go of it
}

TEST(EventEngine, LocalEventReachesItsHandlerOffTheMainThreadWithTheEngineAsSender)
{
    const auto engine = startedEngine();
    TSeen seen;
    engine->RegisterHandler(TIntf<IEventHandler>(recordingHandler(1000, seen)));
    const TIntf<IEvent> e = engine->CreateEvent();
    e->SetEventType(1000);
    e->SetEventData(QStringLiteral("payload"));
    e->GetProperties() = QVariantList{42};
    e->Dispatch();
    ASSERT_TRUE(WaitUntil([&] { return seen.Count() == 1; }));
    QMutexLocker lock(&seen.Mutex);
    EXPECT_EQ(seen.Events[0]->GetEventData(), QStringLiteral("payload"));
    EXPECT_EQ(seen.Events[0]->GetProperties(), QVariantList{42});
    // The sender arrives as void*, so the cast has to name the same base class: with several
    // bases, the address of the IEventEngine part can differ from that of the object.
    EXPECT_EQ(seen.Senders[0], static_cast<IEventEngine*>(engine.get()));
    EXPECT_NE(seen.Threads[0], QCoreApplication::instance()->thread());
}

// The same set-up as for an unsynchronised handler, with one flag changed: both the thread and the
// sender differ from that case.
TEST(EventEngine, SynchronisedHandlerRunsInTheMainThreadWithTheDispatcherAsSender)
{
    const auto engine = startedEngine();
    TSeen seen;
    const auto handler = recordingHandler(998, seen);
    handler->SetSynchronised(true);
    engine->RegisterHandler(TIntf<IEventHandler>(handler));
    const TIntf<IEvent> e = engine->CreateEvent();
    e->SetEventType(998);
    e->Dispatch();
    ASSERT_TRUE(WaitUntil([&] { return seen.Count() == 1; }));
    QMutexLocker lock(&seen.Mutex);
    EXPECT_EQ(seen.Threads[0], QCoreApplication::instance()->thread());
    // The test fixes only that the sender is neither null nor the engine.
    EXPECT_NE(seen.Senders[0], static_cast<IEventEngine*>(engine.get()));
    EXPECT_NE(seen.Senders[0], nullptr);
}

// Sends three messages that must be ignored, each for a different reason: a body that is no event,
// a type without a handler, and a foreign subject. The absence of a delivery cannot be waited for,
// so a valid event follows as a marker; messages are handled in order, so its arrival shows that
// the others are done.
TEST(EventEngine, MessagesThatAreNotEventsOrHaveNoHandlerReachNoHandler)
{
    const auto engine = startedEngine();
    TSeen seen;
    engine->RegisterHandler(TIntf<IEventHandler>(recordingHandler(5, seen)));
    TEventMessage junk;
    junk.Subject = QStringLiteral("MSG.EVENTING.QUORVEL");
    junk.VariantData = QVariantList{2};
    engine->PostInbound(junk);
    const TIntf<IEvent> noHandler = engine->CreateEvent();
    noHandler->SetEventType(6);
    noHandler->Dispatch();
    // Another subject than the engine's own is not delivered.
    const TIntf<IEvent> other = engine->CreateEvent();
    // Type 5 has a handler, so only the subject can keep this one from being delivered.
    other->SetEventType(5);
    TEventMessage m;
    m.Subject = QStringLiteral("MSG.CHART.UPDATE");
    TEventSerialiser::Serialise(other, m);
    engine->PostInbound(m);
    // A last, deliverable event: everything before it has been through the delivery thread.
    const TIntf<IEvent> last = engine->CreateEvent();
    last->SetEventType(5);
    last->SetEventData(QStringLiteral("last"));
    last->Dispatch();
    // At least one, so that a wrongly delivered event also ends the wait and the exact count below
    // reports it.
    ASSERT_TRUE(WaitUntil([&] { return seen.Count() >= 1; }));
    QMutexLocker lock(&seen.Mutex);
    ASSERT_EQ(seen.Events.size(), 1);
    EXPECT_EQ(seen.Events[0]->GetEventData(), QStringLiteral("last"));
}

TEST(EventEngine, GlobalEventsGoToTheConnectorOrAreDropped)
{
    const auto engine = startedEngine();
    const TIntf<IEvent> e = engine->CreateGlobalEvent();
    e->SetEventType(999);
    EXPECT_FALSE(engine->TryDispatch(e)); // no connector yet
    TIntf<TRecordingConnector> connector(new TRecordingConnector);
    engine->SetMessagingConnector(TIntf<IMessagingConnector>(connector));
    EXPECT_TRUE(engine->TryDispatch(e));
    // Checked without waiting: the connector is called before TryDispatch returns.
    ASSERT_EQ(connector->Sent.size(), 1);
    EXPECT_EQ(connector->Sent[0].Subject, QStringLiteral("MSG.EVENTING.QUORVEL"));
    EXPECT_EQ(connector->Sent[0].Target, e->GetEventTarget());
    // With the connector still in place, the refusal can only come from the scope.
    e->SetScope(3);
    EXPECT_FALSE(engine->TryDispatch(e));
    EXPECT_EQ(connector->Sent.size(), 1);
}

TEST(EventEngine, ProvidersAreMadeAtStartAndOnDemand)
{
    TIntf<TInternalEventEngine> idle(new TInternalEventEngine);
    // An engine that was never started makes the polling provider when asked for it, but gives
    // null for the messaging provider.
    const TIntf<IEventProvider> p = idle->GetProvider(POLLING_DATABASE_PROVIDER_ID);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetID(), 1);
    EXPECT_FALSE(idle->GetProvider(MESSAGING_PROVIDER_ID));

    // Without a node id nothing starts.
    TIntf<TInternalEventEngine> noNode(new TInternalEventEngine);
    noNode->StartEngine();
    EXPECT_FALSE(noNode->Timer()->GetEnabled());

    const auto engine = startedEngine();
    EXPECT_TRUE(engine->Timer()->GetEnabled());
    EXPECT_EQ(engine->GetProvider(1)->GetID(), 1);
    EXPECT_EQ(engine->GetProvider(2)->GetID(), 2);
    EXPECT_TRUE(engine->GetProvider(1)->GetEnabled());
    EXPECT_EQ(engine->GetPollers().size(), 1);
    // A second start replaces the providers; the replaced poller no longer polls.
    engine->StartEngine();
    // Still one and not two, so a restart does not add a second poller beside the old one.
    EXPECT_EQ(engine->GetPollers().size(), 1);
    engine->Stop();
    EXPECT_FALSE(engine->Timer()->GetEnabled());
    // A stop disables the provider but does not remove it, so it can still be fetched.
    EXPECT_FALSE(engine->GetProvider(1)->GetEnabled());
}

// Start runs the start sequence on a thread of its own; a stop right after it waits for that
// sequence, so the engine stays stopped, and the engine is destroyed only after it.
TEST(EventEngine, AStopRightAfterTheStartLeavesTheEngineStopped)
{
    // Repeated because the order of the two threads varies from run to run; a single pass could
    // miss a bad one.
    for (int i = 0; i < 20; ++i) {
        TIntf<TInternalEventEngine> engine(new TInternalEventEngine);
        engine->SetNodeID(NodeID);
        engine->Start();
        engine->Stop();
        // The start sequence has run to its end (it made the messaging provider), then the stop.
        const TIntf<IEventProvider> messaging = engine->GetProvider(MESSAGING_PROVIDER_ID);
        // An engine that has not been started returns null here, so a provider proves that the
        // start sequence ran. The assertion ends the test before the pointer is used.
        ASSERT_TRUE(messaging) << "run " << i;
        EXPECT_FALSE(messaging->GetEnabled()) << "run " << i;
        EXPECT_FALSE(engine->Timer()->GetEnabled()) << "run " << i;
        // Destroyed while a second start may still run.
        engine->Start();
    }
}

TEST(EventEngine, AnInvalidCronDefinitionDoesNotStopTheOthers)
{
    const auto engine = startedEngine();
    // A tick of the real timer could poll as well and disturb the count of one expected below.
    engine->Timer()->Stop(); // the test polls with its own clock
    TSeen seen;
    engine->RegisterHandler(TIntf<IEventHandler>(recordingHandler(1700, seen)));
    for (const char* expr : {"70 * * * *", "*/5 * * * *", "* * * * *"}) {
        const TIntf<ICronEvent> cron = engine->CreateCronEvent();
        cron->SetCronExpression(QString::fromLatin1(expr));
        cron->SetEventType(1700);
        engine->AddCronEvent(cron);
    }
    // PollAt and DataModule are called on the concrete class. The bare pointer stays valid because
    // the engine holds on to the provider.
    auto* provider = dynamic_cast<TPollingDatabaseEventProvider*>(engine->GetProvider(1).get());
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->DataModule(), nullptr); // no connection pool: no table work
    // "* * * * *" matches any minute, so the current time will do.
    provider->PollAt(Now());
    ASSERT_TRUE(WaitUntil([&] { return seen.Count() == 1; }));
    QMutexLocker lock(&seen.Mutex);
    // The definition named no target, and its event is addressed to the engine's own node.
    EXPECT_EQ(seen.Events[0]->GetEventTarget(), engine->GetNodeID());
}
