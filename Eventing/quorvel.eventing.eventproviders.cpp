/*
 * Takes event rows from a database, sends them through the event engine and records how they
 * ended. A poll does up to three jobs, each with its own due time: dispatching reserved rows,
 * reloading cron definitions and checking the loaded ones. Local events carry this provider with
 * them, so their outcome can come back later through UpdateEventStatus, while global ones are
 * settled within the poll. Polling holds the provider's lock, and the cron list is guarded by the
 * engine's lock.
 */
#include "Eventing/quorvel.eventing.eventproviders.h"

#include "Common/uQuorvelApplication.h"
#include "Eventing/quorvel.eventing.engine.h"
#include "Eventing/quorvel.eventing.event.h"
#include "Eventing/quorvel_eventprovider_dm.h"
#include "vcl/DateTime.h"

#include <QScopeGuard>

namespace {

// TDateTime counts days, so an interval of 1000 ms becomes 1000 / 86400000, about 0.0000116.
constexpr double MsPerDay = 86400000.0;
// A row tried this many times before the current attempt fails for good.
constexpr int MaxRetries = 5;

} // namespace

// The due times start in the past, so the first enabled poll finds all three jobs due. The data
// module is made only here: a pool set on the engine later is not picked up.
TPollingDatabaseEventProvider::TPollingDatabaseEventProvider(TInternalEventEngine* AEngine)
    : m_engine(AEngine),
      m_nextReserve(EncodeDate(2000, 1, 1)),
      m_nextCronReload(m_nextReserve),
      m_nextCronCheck(m_nextReserve)
{
    if (TMWClientConnectionPool* pool = AEngine->GetConnectionPool())
        m_dm = std::make_unique<TQuorvelEventProviderDM>(pool);
    AEngine->AddPoller(TIntf<IEventPoller>(this));
}

TPollingDatabaseEventProvider::~TPollingDatabaseEventProvider() = default;

void TPollingDatabaseEventProvider::SetEnabled(bool AValue)
{
    QMutexLocker lock(&m_lock);
    m_enabled = AValue;
}

bool TPollingDatabaseEventProvider::GetEnabled()
{
    QMutexLocker lock(&m_lock);
    return m_enabled;
}

IEventEngine* TPollingDatabaseEventProvider::GetEngine()
{
    return m_engine;
}

void TPollingDatabaseEventProvider::Poll()
{
    PollAt(Now());
}

void TPollingDatabaseEventProvider::PollAt(TDateTime ANow)
{
    QMutexLocker lock(&m_lock);
    if (!m_enabled)
        return;
    const TEventEngineSettings* s = m_engine->GetSettings();
    if (ANow >= m_nextReserve) {
        // Set before the work, so that a job that raises waits a full interval instead of running
        // again on the next tick. It counts from the current time, so missed intervals are not
        // made up.
        m_nextReserve = TDateTime(ANow.Value() + s->ReserveInterval / MsPerDay);
        if (m_dm)
            ReserveAndCollect();
    }
    // The reload precedes the check, so fresh definitions can already run in this poll.
    if (ANow >= m_nextCronReload) {
        m_nextCronReload = TDateTime(ANow.Value() + s->CronReloadInterval / MsPerDay);
        if (m_dm)
            LoadCronEvents();
    }
    if (ANow >= m_nextCronCheck) {
        m_nextCronCheck = TDateTime(ANow.Value() + s->CronCheckInterval / MsPerDay);
        CheckCronEvents();
    }
}

void TPollingDatabaseEventProvider::ReserveAndCollect()
{
    const QString node = m_engine->GetNodeID();
    if (!m_dm->StuckEventsReset())
        m_dm->ResetStuckEvents(node);
    m_dm->ReserveEvents(node);
    const QList<TEventRow> rows = m_dm->CollectEvents(node);
    for (const TEventRow& row : rows) {
        // Type 1000 becomes a local event, type 999 a global one.
        const bool local = row.EventType >= 1000;
        const TIntf<IEvent> event = local ? m_engine->CreateEvent() : m_engine->CreateGlobalEvent();
        if (local)
            event->SetProvider(TIntf<IEventProvider>(this));
        event->SetEventID(row.EventID);
        event->SetEventType(row.EventType);
        event->SetEventSubType(row.EventSubType);
        event->SetEventTarget(row.EventTarget);
        event->SetEventData(row.EventData);
        event->SetProcessCount(row.ProcessCount);
        try {
            if (local) {
                // Written before the dispatch: the handler may finish on the delivery thread at
                // once, and a later write could overwrite its outcome.
                m_dm->UpdateEventToInProgress(row.EventID);
                m_engine->TryDispatch(event);
            } else {
                // The row is done only once the event went out to the hub.
                if (!m_engine->TryDispatch(event))
                    throw Exception(
                        QStringLiteral("Global event %1 not sent: no messaging connection").arg(row.EventID));
                m_dm->UpdateEventToCompleted(row.EventID);
            }
        } catch (const Exception& e) {
            // Failures are caught row by row, including a failing status update, so the rows after
            // this one still get their turn.
            event->SetError(EventErrorOf(e));
            try {
                UpdateEventStatus(event);
            } catch (const Exception& e2) {
                m_engine->HandleException(e2);
            }
            m_engine->HandleException(e);
        }
    }
}

void TPollingDatabaseEventProvider::LoadCronEvents()
{
    // Read before the engine lock is taken: a slow query does not hold up users of the cron list,
    // and a failing one leaves the old list in place.
    const QList<TCronEventRow> rows = m_dm->CollectCronEvents();
    m_engine->Lock();
    const auto unlock = qScopeGuard([this] { m_engine->Unlock(); });
    // One lock spans clearing and refilling, so others that take it do not meet a half-filled
    // list.
    m_engine->ClearCronEvents();
    for (const TCronEventRow& row : rows) {
        const TIntf<ICronEvent> cron = m_engine->CreateCronEvent();
        cron->SetCronEventID(row.CronEventID);
        cron->SetCronExpression(row.CronExpression);
        if (!row.CronTarget.isEmpty())
            cron->SetCronTarget(row.CronTarget);
        cron->SetEventType(row.EventType);
        cron->SetEventSubType(row.EventSubType);
        cron->SetEventData(row.EventData);
        cron->SetDurable(row.Durable);
        m_engine->AddCronEvent(cron);
    }
}

void TPollingDatabaseEventProvider::CheckCronEvents()
{
    m_engine->Lock();
    const auto unlock = qScopeGuard([this] { m_engine->Unlock(); });
    // A definition that cannot be evaluated does not keep the ones after it from running.
    for (const TIntf<ICronEvent>& cron : m_engine->GetCronEvents()) {
        try {
            cron->Check();
        } catch (const Exception& e) {
            m_engine->HandleException(e);
        }
    }
}

TQuorvelEventProviderDM* TPollingDatabaseEventProvider::CheckedDataModule() const
{
    // Polling quietly skips its database work without a data module, but a direct request raises,
    // so the caller learns that nothing was stored.
    if (!m_dm)
        throw EAssertionFailed(QStringLiteral("The event provider has no data module"));
    return m_dm.get();
}

void TPollingDatabaseEventProvider::PersistEvent(const TIntf<IEvent>& AEvent)
{
    CheckedDataModule()->PersistEvent(AEvent);
}

void TPollingDatabaseEventProvider::PersistCronEvent(const TIntf<ICronEvent>& ACronEvent)
{
    CheckedDataModule()->PersistCronEvent(ACronEvent);
}

void TPollingDatabaseEventProvider::UpdateEventStatus(const TIntf<IEvent>& AEvent)
{
    TQuorvelEventProviderDM* dm = CheckedDataModule();
    // An error takes precedence over the handled mark; an event with neither leaves its row as it
    // is.
    if (const std::optional<TEventError> error = AEvent->GetError()) {
        const int count = AEvent->GetProcessCount();
        const int status = (error->Final || count > MaxRetries) ? -1 : 1;
        // The raised count goes to the row only: an event with count 2 is stored with 3 and itself
        // keeps 2.
        dm->UpdateEventToError(AEvent->GetEventID(), status, AEvent->GetErrorText(), count + 1);
    } else if (AEvent->GetHandled()) {
        dm->UpdateEventToCompleted(AEvent->GetEventID());
    }
}
