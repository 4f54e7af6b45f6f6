#pragma once

#include "Eventing/kbmMWLocalMessagingTransport.h"
#include "Eventing/quorvel.eventing.h"
#include "Eventing/quorvel.timers.h"

#include <QHash>
#include <QMutex>
#include <QRecursiveMutex>

#include <mutex>
#include <thread>

inline constexpr char EVENTING_LOCAL_SUBSCRIPTION[] = "MSG.EVENTING.LOCAL.>";
inline constexpr char EVENTING_QUORVEL_SUBSCRIPTION[] = "MSG.EVENTING.QUORVEL.>";

class TEventEngineSettings
{
public:
    int ReserveInterval = 1000;     // ms
    int CronCheckInterval = 1000;   // ms
    int CronReloadInterval = 60000; // ms
};

// Event type (as decimal text) -> the handler registered for it. Changed on the main thread,
// read on the delivery thread: every access holds the lock.
class TEventHandlerDictionary
{
public:
    struct THandlerEntry
    {
        TIntf<IEventHandler> Handler;
        TEventHandlerMethod Method;
    };

    bool HasHandler(int AEventType) const;
    // ENoHandlerException "No event handler found for event type: N".
    THandlerEntry Find(const TIntf<IEvent>& AEvent) const;
    // Exception "Attempt to register duplicate event handler" for a type that has one.
    bool Add(int AEventType, const TIntf<IEventHandler>& AHandler, TEventHandlerMethod AMethod);
    bool Remove(int AEventType);

private:
    mutable QMutex m_mutex;
    QHash<QString, THandlerEntry> m_entries;
};

class TInternalEventEngine : public TInterfacedObject, public IEventEngine, public IEventEngineInternal
{
public:
    TInternalEventEngine();
    ~TInternalEventEngine() override;

    // IStartup / IEventEngine
    void Start() override;
    void Stop() override;
    TIntf<IEvent> CreateEvent() override;
    TIntf<ICronEvent> CreateCronEvent() override;
    TIntf<IEvent> CreateGlobalEvent() override;
    bool HasHandler(int AEventType) override { return m_handlers.HasHandler(AEventType); }
    bool RegisterHandler(const TIntf<IEventHandler>& AHandler) override;
    bool AddHandler(int AEventType, const TIntf<IEventHandler>& AHandler, TEventHandlerMethod AMethod) override;
    void ReleaseHandler(const TIntf<IEventHandler>&) override {}
    void UnregisterHandler(int AEventType) override { m_handlers.Remove(AEventType); }
    QString GetNodeID() override { return m_hub.NodeID(); }
    // The text must be a GUID (EConvertError otherwise); it is kept with braces.
    void SetNodeID(const QString& AValue) override;
    TMWClientConnectionPool* GetConnectionPool() override;
    void SetConnectionPool(TMWClientConnectionPool* APool) override;
    TIntf<IMessagingConnector> GetMessagingConnector() override;
    void SetMessagingConnector(const TIntf<IMessagingConnector>& AConnector) override;
    TIntf<IEventProvider> GetProvider(int AID) override;
    TEventEngineSettings* GetSettings() override { return &m_settings; }
    void HandleException(const std::exception&) override {}
    bool GetPollingEnabled() override;
    void SetPollingEnabled(bool AValue) override;

    // IEventEngineInternal
    void PostInbound(const TEventMessage& AMessage) override { m_hub.PostInbound(AMessage); }
    void Dispatch(const TIntf<IEvent>& AEvent) override { TryDispatch(AEvent); }
    QList<TIntf<IEventPoller>> GetPollers() override;
    QList<TIntf<ICronEvent>> GetCronEvents() override;
    void Lock() override { m_lock.lock(); }
    void Unlock() override { m_lock.unlock(); }

    // Dispatch that says whether the event went anywhere: false for a global event without a
    // messaging connector (dropped) and for an unknown scope. A failing send raises.
    bool TryDispatch(const TIntf<IEvent>& AEvent);
    // The start sequence, run on the caller's thread (Start runs it on a thread of its own).
    void StartEngine();
    void AddPoller(const TIntf<IEventPoller>& APoller);
    // Under the engine lock.
    void ClearCronEvents();
    void AddCronEvent(const TIntf<ICronEvent>& ACronEvent);
    // One tick of the timer: Poll on every poller.
    void OnTimerTick();
    TIntf<ICallbackTimer> Timer() const { return m_timer; }

private:
    void CreateProviders();
    // Waits for a start sequence still running on its own thread.
    void WaitForStart();
    void OnLocalMessage(const TEventMessage& AMessage);
    void RunHandler(const TEventHandlerDictionary::THandlerEntry& AEntry, const TIntf<IEvent>& AEvent);

    TkbmMWLocalMessagingServerTransport m_hub;
    TEventHandlerDictionary m_handlers;
    TEventEngineSettings m_settings;
    TIntf<ICallbackTimer> m_timer;
    QRecursiveMutex m_lock; // the cron list
    QMutex m_stateMutex;    // providers, pollers, pool, connector, polling flag
    TMWClientConnectionPool* m_pool = nullptr;
    QList<TIntf<IEventProvider>> m_providers;
    QList<TIntf<IEventPoller>> m_pollers;
    QList<TIntf<ICronEvent>> m_cronEvents;
    bool m_pollingEnabled = true;
    TIntf<IMessagingConnector> m_connector;
    // The start sequence's thread: a stop or the destruction waits for it, so that neither
    // the engine nor the process ends under it and a stopped engine stays stopped.
    std::mutex m_startingMutex;
    std::thread m_starting;
};

class TEventEngine
{
public:
    // The process-wide engine, made on first use.
    static TIntf<IEventEngine> GetInstance();
    // Drops the process-wide reference (unit finalisation).
    static void FreeInstance();
};

// The event provider unit's start-up: registers the engine with the start-up manager.
void RegisterEventProviderUnit();
void UnregisterEventProviderUnit();
