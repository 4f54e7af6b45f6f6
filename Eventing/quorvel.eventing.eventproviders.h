#pragma once

#include "Eventing/quorvel.eventing.h"

#include <QRecursiveMutex>

#include <memory>

class TInternalEventEngine;
class TQuorvelEventProviderDM;

inline constexpr int POLLING_DATABASE_PROVIDER_ID = 1;
inline constexpr int MESSAGING_PROVIDER_ID = 2;

// Reserves due rows of the server's event table for the engine's node, dispatches them and
// records their outcome; reloads and checks the cron definitions. Without a connection pool
// at its creation it has no data module and only checks the (empty) cron list.
class TPollingDatabaseEventProvider : public TInterfacedObject,
                                      public IEventPoller,
                                      public IEventPersistence,
                                      public IEventProvider
{
public:
    explicit TPollingDatabaseEventProvider(TInternalEventEngine* AEngine);
    ~TPollingDatabaseEventProvider() override;

    void Poll() override;
    // Poll at the given time (the timer passes the clock).
    void PollAt(TDateTime ANow);

    void PersistEvent(const TIntf<IEvent>& AEvent) override;
    void PersistCronEvent(const TIntf<ICronEvent>& ACronEvent) override;
    void UpdateEventStatus(const TIntf<IEvent>& AEvent) override;

    void SetEnabled(bool AValue) override;
    bool GetEnabled() override;
    IEventEngine* GetEngine() override;
    int GetID() override { return POLLING_DATABASE_PROVIDER_ID; }

    TQuorvelEventProviderDM* DataModule() const { return m_dm.get(); }

private:
    void ReserveAndCollect();
    void LoadCronEvents();
    void CheckCronEvents();
    TQuorvelEventProviderDM* CheckedDataModule() const;

    QRecursiveMutex m_lock;
    TInternalEventEngine* m_engine; // not counted: the engine owns its providers
    bool m_enabled = false;
    std::unique_ptr<TQuorvelEventProviderDM> m_dm;
    TDateTime m_nextReserve;
    TDateTime m_nextCronReload;
    TDateTime m_nextCronCheck;
};

// The provider named by events that came through the messaging hub; it is never enabled and
// records nothing.
class TMessagingEventProvider : public TInterfacedObject, public IEventProvider
{
public:
    explicit TMessagingEventProvider(IEventEngine* AEngine) : m_engine(AEngine) {}
    void SetEnabled(bool) override {}
    bool GetEnabled() override { return false; }
    IEventEngine* GetEngine() override { return m_engine; }
    int GetID() override { return MESSAGING_PROVIDER_ID; }

private:
    IEventEngine* m_engine;
};
