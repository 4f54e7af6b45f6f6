/*
 * Runs the event engine: events become messages, which are queued in the in-process hub or sent
 * through the messaging connector, and incoming messages become events again for the handler
 * registered for their type. TryDispatch is the way out; OnLocalMessage, on the hub's delivery
 * thread, is the way in. Start builds and enables the providers on a separate thread, then a
 * one-second timer polls. m_stateMutex guards providers, pollers, pool, connector and polling
 * flag, m_lock the cron events. The process-wide instance is made on first use.
 */
#include "Eventing/quorvel.eventing.engine.h"

#include "Common/quorvel.common.logging.h"
#include "Common/uQuorvelApplication.h"
#include "Eventing/quorvel.eventing.cronevent.h"
#include "Eventing/quorvel.eventing.event.h"
#include "contracts/EventMessageContract.h"
#include "Eventing/quorvel.eventing.eventproviders.h"
#include "vcl/Exceptions.h"

#include <QCoreApplication>
#include <QThread>
#include <QUuid>

#include <future>

bool TEventHandlerDictionary::HasHandler(int AEventType) const
{
    QMutexLocker lock(&m_mutex);
    return m_entries.contains(QString::number(AEventType));
}

// Returns a copy, so the handler reference in it outlasts a Remove on another thread while the
// method runs.
TEventHandlerDictionary::THandlerEntry TEventHandlerDictionary::Find(const TIntf<IEvent>& AEvent) const
{
    const int type = AEvent->GetEventType();
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.constFind(QString::number(type));
    if (it == m_entries.constEnd())
        throw ENoHandlerException(QStringLiteral("No event handler found for event type: %1").arg(type));
    return *it;
}

bool TEventHandlerDictionary::Add(int AEventType, const TIntf<IEventHandler>& AHandler, TEventHandlerMethod AMethod)
{
    QMutexLocker lock(&m_mutex);
    const QString key = QString::number(AEventType);
    // One handler per event type: the first stays and the second is refused.
    if (m_entries.contains(key))
        throw Exception(QStringLiteral("Attempt to register duplicate event handler"));
    m_entries.insert(key, THandlerEntry{AHandler, std::move(AMethod)});
    return true;
}

bool TEventHandlerDictionary::Remove(int AEventType)
{
    THandlerEntry removed; // the handler is released outside the lock
    QMutexLocker lock(&m_mutex);
    removed = m_entries.take(QString::number(AEventType));
    return true;
}

TInternalEventEngine::TInternalEventEngine()
{
    m_timer = TTimerManager::GetInstance()->CreateTimer();
    m_timer->SetCallback([this](ICallbackTimer*) { OnTimerTick(); });
    m_hub.SetOnMessage([this](const TEventMessage& m) { OnLocalMessage(m); });
    m_hub.Subscribe(QString::fromLatin1(EVENTING_LOCAL_SUBSCRIPTION));
    // Global events reach this client through the messaging hub and are delivered here too.
    m_hub.Subscribe(QString::fromLatin1(EVENTING_QUORVEL_SUBSCRIPTION));
}

TInternalEventEngine::~TInternalEventEngine()
{
    // A start still under way could enable the timer again, so it is joined first. The timer's
    // callback uses this engine, hence the wait for a running tick before anything is torn down.
    WaitForStart();
    m_timer->Stop();
    m_timer->WaitForCallback();
    m_timer->SetCallback(nullptr);
    // Delivery ends before the handlers and settings it reads are destroyed.
    m_hub.Stop();
}

void TInternalEventEngine::Start()
{
    // An earlier start must be joined first: assigning to a joinable std::thread ends the process.
    WaitForStart();
    std::lock_guard lock(m_startingMutex);
    m_starting = std::thread([this] { StartEngine(); });
}

void TInternalEventEngine::WaitForStart()
{
    std::thread starting;
    {
        std::lock_guard lock(m_startingMutex);
        // The thread is moved out so that the join runs without the lock; a second caller finds
        // nothing to join.
        starting.swap(m_starting);
    }
    if (starting.joinable())
        starting.join();
}

void TInternalEventEngine::StartEngine()
{
    // Without a node ID the hub is not told to listen either, so local messages stay queued until
    // a later Start.
    if (GetNodeID().isEmpty()) {
        TQuorvelLogger::GetLogger()->Error(QStringLiteral("Event engine has no nodeID"));
        return;
    }
    try {
        TQuorvelLogger::GetLogger()->Info(QStringLiteral("EventEngine Start"));
        m_hub.Listen();
        CreateProviders();
        QList<TIntf<IEventProvider>> providers;
        {
            QMutexLocker lock(&m_stateMutex);
            providers = m_providers;
        }
        for (const auto& p : providers)
            p->SetEnabled(true);
        m_timer->SetInterval(1000);
        m_timer->SetEnabled(true);
        TQuorvelLogger::GetLogger()->Info(QStringLiteral("EventEngine Start Completed"));
    } catch (const std::exception& e) {
        // An exception leaving the thread's function would end the process, so a failed start is
        // logged here and the caller of Start does not learn of it.
        TQuorvelLogger::GetLogger()->Error(QString::fromUtf8(e.what()));
    }
}

void TInternalEventEngine::CreateProviders()
{
    // Old providers are taken out under the lock but disabled after it, and new ones are built
    // without it: their constructors receive this engine, whose getters lock the same
    // non-recursive mutex.
    QList<TIntf<IEventProvider>> old;
    {
        QMutexLocker lock(&m_stateMutex);
        old.swap(m_providers);
        // A replaced polling provider no longer polls.
        m_pollers.clear();
    }
    for (const auto& p : old)
        p->SetEnabled(false);
    QList<TIntf<IEventProvider>> created;
    if (GetPollingEnabled())
        created.append(TIntf<IEventProvider>(new TPollingDatabaseEventProvider(this)));
    created.append(TIntf<IEventProvider>(new TMessagingEventProvider(this)));
    QMutexLocker lock(&m_stateMutex);
    m_providers = created;
}

void TInternalEventEngine::Stop()
{
    // A start still under way would enable the timer and providers again after they were disabled.
    // The hub keeps running; the destructor ends it.
    WaitForStart();
    m_timer->SetEnabled(false);
    QList<TIntf<IEventProvider>> providers;
    {
        QMutexLocker lock(&m_stateMutex);
        providers = m_providers;
    }
    for (const auto& p : providers)
        p->SetEnabled(false);
}

TIntf<IEvent> TInternalEventEngine::CreateEvent()
{
    TIntf<IEvent> event(new TEvent(this));
    event->SetOriginNodeID(GetNodeID());
    return event;
}

TIntf<ICronEvent> TInternalEventEngine::CreateCronEvent()
{
    return TIntf<ICronEvent>(new TCronEvent(this));
}

TIntf<IEvent> TInternalEventEngine::CreateGlobalEvent()
{
    TIntf<IEvent> event = CreateEvent();
    event->SetScope(EVENT_SCOPE_GLOBAL);
    return event;
}

bool TInternalEventEngine::RegisterHandler(const TIntf<IEventHandler>& AHandler)
{
    // The handler chooses what to add: TSimpleEventHandler, for one, calls back AddHandler with
    // its event type.
    return AHandler->DoRegister(this);
}

bool TInternalEventEngine::AddHandler(int AEventType, const TIntf<IEventHandler>& AHandler, TEventHandlerMethod AMethod)
{
    return m_handlers.Add(AEventType, AHandler, std::move(AMethod));
}

void TInternalEventEngine::SetNodeID(const QString& AValue)
{
    // Text with or without braces, in either case, ends up in one form with braces and capitals,
    // so equal IDs are equal strings.
    const QUuid id(AValue.trimmed());
    if (id.isNull())
        throw EConvertError(QStringLiteral("'%1' is not a valid GUID value").arg(AValue));
    m_hub.SetNodeID(id.toString(QUuid::WithBraces).toUpper());
}

TMWClientConnectionPool* TInternalEventEngine::GetConnectionPool()
{
    QMutexLocker lock(&m_stateMutex);
    return m_pool;
}

void TInternalEventEngine::SetConnectionPool(TMWClientConnectionPool* APool)
{
    QMutexLocker lock(&m_stateMutex);
    m_pool = APool;
}

TIntf<IMessagingConnector> TInternalEventEngine::GetMessagingConnector()
{
    QMutexLocker lock(&m_stateMutex);
    return m_connector;
}

void TInternalEventEngine::SetMessagingConnector(const TIntf<IMessagingConnector>& AConnector)
{
    QMutexLocker lock(&m_stateMutex);
    m_connector = AConnector;
}

TIntf<IEventProvider> TInternalEventEngine::GetProvider(int AID)
{
    bool create = false;
    {
        QMutexLocker lock(&m_stateMutex);
        // Lets an event be persisted before Start has made the providers: the polling provider is
        // then made on demand, without being enabled here.
        create = m_providers.isEmpty() && m_pollingEnabled;
    }
    if (create) {
        TIntf<IEventProvider> polling(new TPollingDatabaseEventProvider(this));
        QMutexLocker lock(&m_stateMutex);
        // Checked again because another thread may have filled the list while the lock was free;
        // the spare provider is then dropped.
        if (m_providers.isEmpty())
            m_providers.append(polling);
    }
    QMutexLocker lock(&m_stateMutex);
    for (const auto& p : m_providers)
        if (p->GetID() == AID)
            return p;
    return TIntf<IEventProvider>();
}

bool TInternalEventEngine::GetPollingEnabled()
{
    QMutexLocker lock(&m_stateMutex);
    return m_pollingEnabled;
}

void TInternalEventEngine::SetPollingEnabled(bool AValue)
{
    QMutexLocker lock(&m_stateMutex);
    m_pollingEnabled = AValue;
}

QList<TIntf<IEventPoller>> TInternalEventEngine::GetPollers()
{
    QMutexLocker lock(&m_stateMutex);
    return m_pollers;
}

void TInternalEventEngine::AddPoller(const TIntf<IEventPoller>& APoller)
{
    QMutexLocker lock(&m_stateMutex);
    m_pollers.append(APoller);
}

QList<TIntf<ICronEvent>> TInternalEventEngine::GetCronEvents()
{
    QMutexLocker lock(&m_lock);
    return m_cronEvents;
}

void TInternalEventEngine::ClearCronEvents()
{
    QMutexLocker lock(&m_lock);
    m_cronEvents.clear();
}

void TInternalEventEngine::AddCronEvent(const TIntf<ICronEvent>& ACronEvent)
{
    QMutexLocker lock(&m_lock);
    m_cronEvents.append(ACronEvent);
}

void TInternalEventEngine::OnTimerTick()
{
    // GetPollers returns a copy, so polling runs without the lock and a poller may be added
    // meanwhile.
    for (const auto& poller : GetPollers())
        poller->Poll();
}

bool TInternalEventEngine::TryDispatch(const TIntf<IEvent>& AEvent)
{
    // A durable event without a provider is stored instead of sent, which counts as dispatched.
    // Once it has a provider it takes the path below.
    if (AEvent->GetDurable() && !AEvent->GetProvider()) {
        AEvent->PersistTo(POLLING_DATABASE_PROVIDER_ID);
        return true;
    }
    const int scope = AEvent->GetScope();
    if (scope != EVENT_SCOPE_LOCAL && scope != EVENT_SCOPE_GLOBAL)
        return false;
    TEventMessage message;
    message.Subject = QString::fromLatin1(scope == EVENT_SCOPE_LOCAL ? EventMessageContract::LocalSubject
                                                                     : EventMessageContract::GlobalSubject);
    message.Target = AEvent->GetEventTarget();
    TEventSerialiser::Serialise(AEvent, message);
    if (scope == EVENT_SCOPE_LOCAL) {
        m_hub.PostInbound(message);
        return true;
    }
    const TIntf<IMessagingConnector> connector = GetMessagingConnector();
    // A global event needs the connector; false tells the caller that nothing was sent.
    if (!connector)
        return false;
    connector->Send(message, false);
    return true;
}

void TInternalEventEngine::RunHandler(const TEventHandlerDictionary::THandlerEntry& AEntry, const TIntf<IEvent>& AEvent)
{
    QCoreApplication* app = QCoreApplication::instance();
    const bool synchronised = AEntry.Handler && AEntry.Handler->GetSynchronised();
    // Called directly when no synchronisation is asked for, when there is no application object,
    // or when this already is the main thread, which would otherwise wait for its own queue.
    if (!synchronised || !app || QThread::currentThread() == app->thread()) {
        AEntry.Method(static_cast<IEventEngine*>(this), AEvent);
        return;
    }
    // The main thread runs the method while this thread waits; a hub that stops gives up waiting.
    auto done = std::make_shared<std::promise<std::exception_ptr>>();
    // Promise and dispatcher are shared with the queued lambda, which may still run after this
    // thread has given up waiting.
    std::future<std::exception_ptr> result = done->get_future();
    auto dispatcher = std::make_shared<TEventHandlerVCLDispatcher>(AEntry.Handler, AEntry.Method, AEvent);
    QMetaObject::invokeMethod(
        app,
        [dispatcher, done] {
            std::exception_ptr error;
            try {
                dispatcher->Execute();
            } catch (...) {
                // Carried to the waiting thread and rethrown there, so OnLocalMessage treats it
                // like an error of a direct call; a null pointer means success.
                error = std::current_exception();
            }
            done->set_value(error);
        },
        Qt::QueuedConnection);
    // An endless wait could deadlock: the main thread may be inside the hub's Stop, joining this
    // very thread. So the quit flag is looked at every 100 ms, and the exception becomes the
    // event's error.
    while (result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        if (m_hub.Stopping())
            throw Exception(QStringLiteral("The event engine stopped before the handler ran"));
    }
    if (const std::exception_ptr error = result.get())
        std::rethrow_exception(error);
}

void TInternalEventEngine::OnLocalMessage(const TEventMessage& AMessage)
{
    TIntf<IEvent> event;
    try {
        event = TEventSerialiser::Deserialise(AMessage, this);
    } catch (const std::exception& e) {
        // Without an event there is nothing to complete, so the message is only logged.
        TQuorvelLogger::GetLogger()->Error(
            QStringLiteral("Event message on %1 dropped: %2").arg(AMessage.Subject, QString::fromUtf8(e.what())));
        return;
    }
    try {
        // Find raises for an unregistered type; like an exception from the handler, this becomes
        // the event's error, and Complete still follows.
        const TEventHandlerDictionary::THandlerEntry entry = m_handlers.Find(event);
        if (entry.Method) {
            RunHandler(entry, event);
            event->SetHandled(true);
        } else {
            // No later attempt can succeed: the event fails for good instead of staying in progress.
            const QString text =
                QStringLiteral("The event handler of event type %1 has no method").arg(event->GetEventType());
            if (event->GetErrorText().isEmpty())
                event->SetErrorText(text);
            event->SetError(TEventError{QStringLiteral("ENoHandlerException"), text, true});
        }
    } catch (const std::exception& e) {
        event->SetError(EventErrorOf(e));
    }
    event->Complete();
    // A set PostProcess has no follow-up step.
}

namespace {

QMutex& instanceMutex()
{
    static QMutex m;
    return m;
}

TIntf<IEventEngine>& instanceRef()
{
    // The holder lives on the heap and is not destroyed at exit, so it does not end the engine
    // during static destruction.
    static TIntf<IEventEngine>* ref = new TIntf<IEventEngine>(); // dropped by FreeInstance
    return *ref;
}

} // namespace

TIntf<IEventEngine> TEventEngine::GetInstance()
{
    QMutexLocker lock(&instanceMutex());
    TIntf<IEventEngine>& ref = instanceRef();
    // The engine is built with the mutex held, so its constructor must not call GetInstance, which
    // would block on the non-recursive mutex.
    if (!ref)
        ref = TIntf<IEventEngine>(new TInternalEventEngine);
    return ref;
}

void TEventEngine::FreeInstance()
{
    // Declared before the lock, so a last reference is released after it: the engine's destructor
    // joins threads whose handlers may call GetInstance.
    TIntf<IEventEngine> dropped;
    QMutexLocker lock(&instanceMutex());
    dropped.swap(instanceRef());
}

void RegisterEventProviderUnit()
{
    TStartupManager::GetInstance()->Register(TIntf<IStartup>(TEventEngine::GetInstance()));
}

void UnregisterEventProviderUnit()
{
    // The startup manager was handed a reference too; the engine is destroyed when its last holder
    // lets go.
    TStartupManager::GetInstance()->Clear();
    TEventEngine::FreeInstance();
}
