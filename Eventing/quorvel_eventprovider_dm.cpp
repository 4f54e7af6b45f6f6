/*
 * Moves events through their states in the server's table with a fixed set of parameterised
 * statements. A row waits with status 1, is claimed by a node with 2, is in progress with 3 and
 * ends with 10, or goes to the status the caller gives on an error. ReserveEvents must come before
 * CollectEvents, which reads only what the node has claimed. The statements share one client and
 * run under one mutex; cron definitions are stored and read the same way.
 */
#include "Eventing/quorvel_eventprovider_dm.h"

#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwPooledSimpleClient.h"

namespace {

std::unique_ptr<TMWClientQuery> makeQuery(TMWPooledSimpleClient* AClient, const char* ASql)
{
    auto q = std::make_unique<TMWClientQuery>();
    q->SetClient(AClient);
    q->SetSQL(QString::fromLatin1(ASql));
    return q;
}

void setParam(TMWClientQuery& AQuery, const char* AName, const QVariant& AValue)
{
    AQuery.ParamByName(QString::fromLatin1(AName)).Value = AValue;
}

// Turns an empty target into SQL NULL. ReserveEvents lets any node take a row whose target is
// NULL, while an empty string would be compared with the node id.
QVariant nullable(const QString& AText)
{
    return AText.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(AText);
}

} // namespace

// Builds the statements once; the methods then only set parameters and run them. The header
// declares m_client before the queries, so they are destroyed before the client they point to.
TQuorvelEventProviderDM::TQuorvelEventProviderDM(TMWClientConnectionPool* APool)
    : m_client(std::make_unique<TMWPooledSimpleClient>(APool))
{
    TMWPooledSimpleClient* c = m_client.get();
    // Limited to one processor_id, so rows that other nodes are working on stay untouched.
    qResetStuckEvents = makeQuery(c,
                                  "UPDATE evt_event SET event_status = 1, processor_id = NULL "
                                  "WHERE event_status IN (2, 3) AND processor_id = :processor_id");
    // Test and claim are one statement, which leaves no gap between finding a row and marking it.
    // Both conditions must hold: a row with status 1 that still carries a processor_id is not
    // picked up.
    qryReserveEvents = makeQuery(
        c,
        "UPDATE evt_event SET event_status = 2, processor_id = :processor_id, inflight_start = CURRENT_TIMESTAMP "
        "WHERE event_due <= CURRENT_TIMESTAMP AND event_status = 1 AND processor_id IS NULL "
        "AND (event_target IS NULL OR event_target = :event_target)");
    // Rows already in progress are left out, but a reserved row that was never moved on to status
    // 3 is returned again by the next call.
    qryCollectEvents =
        makeQuery(c,
                  "SELECT event_id, event_type, event_sub_type, event_due, event_status, processor_id, created, "
                  "inflight_start, inflight_end, event_data, event_target, process_count FROM evt_event "
                  "WHERE event_status = 2 AND processor_id = :processor_id ORDER BY event_due, event_id");
    qryUpdateEventToInProgress = makeQuery(
        c,
        "UPDATE evt_event SET event_status = 3, inflight_process_start = CURRENT_TIMESTAMP WHERE event_id = :event_id");
    // The processor_id stays in the row as a record of who handled it; the reset ignores it
    // because it looks only at statuses 2 and 3.
    qryUpdateEventToCompleted =
        makeQuery(c,
                  "UPDATE evt_event SET event_status = 10, inflight_end = CURRENT_TIMESTAMP, error_text = NULL "
                  "WHERE event_id = :event_id");
    // Clearing processor_id is what lets a row with status 1 be reserved again. The due time is
    // unchanged, so the retry is possible at the next reservation.
    qryUpdateEventToError = makeQuery(
        c,
        "UPDATE evt_event SET event_status = :event_status, processor_id = NULL, inflight_end = CURRENT_TIMESTAMP, "
        "error_text = :error_text, process_count = :process_count WHERE event_id = :event_id");
    // New rows start with status 1 and name no processor_id, as the reservation requires.
    qryPersistEvent = makeQuery(
        c,
        "INSERT INTO evt_event (event_id, event_type, event_sub_type, event_due, event_status, created, event_data, "
        "event_target) VALUES (:event_id, :event_type, :event_sub_type, :event_due, 1, CURRENT_TIMESTAMP, "
        ":event_data, :event_target)");
    qryCollectCronEvents = makeQuery(
        c,
        "SELECT cron_event_id, cron_expression, cron_target, event_type, event_sub_type, event_data, durable, enabled "
        "FROM evt_cron_event WHERE enabled = 1 ORDER BY cron_event_id");
    qryPersistCronEvent = makeQuery(
        c,
        "INSERT INTO evt_cron_event (cron_event_id, cron_expression, cron_target, event_type, event_sub_type, "
        "event_data, durable, enabled) VALUES (:cron_event_id, :cron_expression, :cron_target, :event_type, "
        ":event_sub_type, :event_data, :durable, 1)");
}

// Defined here because the header only forward-declares the client and query types, and unique_ptr
// needs them complete to delete them.
TQuorvelEventProviderDM::~TQuorvelEventProviderDM() = default;

// The caller must hold m_mutex already. The mutex is not recursive, so locking it here would
// deadlock.
int TQuorvelEventProviderDM::Execute(TMWClientQuery& AQuery)
{
    return AQuery.ExecSQL();
}

void TQuorvelEventProviderDM::ResetStuckEvents(const QString& ANodeID)
{
    QMutexLocker lock(&m_mutex);
    setParam(*qResetStuckEvents, "processor_id", ANodeID);
    Execute(*qResetStuckEvents);
    // Reached only if the statement did not throw; after a failure the flag stays false and the
    // reset can be tried again.
    m_stuckReset = true;
}

void TQuorvelEventProviderDM::ReserveEvents(const QString& ANodeID)
{
    QMutexLocker lock(&m_mutex);
    setParam(*qryReserveEvents, "processor_id", ANodeID);
    // The node id serves twice: as the new owner and as the target to match. A row addressed to
    // another node is left for that node.
    setParam(*qryReserveEvents, "event_target", ANodeID);
    Execute(*qryReserveEvents);
}

QList<TEventRow> TQuorvelEventProviderDM::CollectEvents(const QString& ANodeID)
{
    QMutexLocker lock(&m_mutex);
    TMWClientQuery& q = *qryCollectEvents;
    // An exception while reading skips the Close at the end, so the query may still be open from
    // an earlier call.
    q.Close();
    setParam(q, "processor_id", ANodeID);
    q.Open();
    // Rows are copied into plain structs, so the caller can work through them after the query is
    // closed and the lock released.
    QList<TEventRow> rows;
    for (q.First(); !q.Eof(); q.Next()) {
        TEventRow r;
        r.EventID = q.FieldByName(QStringLiteral("event_id"))->AsString();
        r.EventType = q.FieldByName(QStringLiteral("event_type"))->AsInteger();
        r.EventSubType = q.FieldByName(QStringLiteral("event_sub_type"))->AsInteger();
        r.EventTarget = q.FieldByName(QStringLiteral("event_target"))->AsString();
        r.EventData = q.FieldByName(QStringLiteral("event_data"))->AsString();
        TField* count = q.FieldByName(QStringLiteral("process_count"));
        // PersistEvent does not write a count, so a row that never failed may hold NULL here,
        // which counts as no attempts.
        r.ProcessCount = count->IsNull() ? 0 : count->AsInteger();
        rows.append(r);
    }
    q.Close();
    return rows;
}

void TQuorvelEventProviderDM::UpdateEventToInProgress(const QString& AEventID)
{
    QMutexLocker lock(&m_mutex);
    setParam(*qryUpdateEventToInProgress, "event_id", AEventID);
    Execute(*qryUpdateEventToInProgress);
}

void TQuorvelEventProviderDM::UpdateEventToCompleted(const QString& AEventID)
{
    QMutexLocker lock(&m_mutex);
    setParam(*qryUpdateEventToCompleted, "event_id", AEventID);
    Execute(*qryUpdateEventToCompleted);
}

// The caller decides between retry and failure. Status 1 with a count of 2 makes the row available
// again and remembers two attempts; status -1 matches neither the reservation nor the reset, so
// the row stays where it is.
void TQuorvelEventProviderDM::UpdateEventToError(const QString& AEventID, int AStatus, const QString& AErrorText,
                                                 int AProcessCount)
{
    QMutexLocker lock(&m_mutex);
    TMWClientQuery& q = *qryUpdateEventToError;
    setParam(q, "event_status", AStatus);
    setParam(q, "error_text", AErrorText);
    setParam(q, "process_count", AProcessCount);
    setParam(q, "event_id", AEventID);
    Execute(q);
}

void TQuorvelEventProviderDM::PersistEvent(const TIntf<IEvent>& AEvent)
{
    QMutexLocker lock(&m_mutex);
    TMWClientQuery& q = *qryPersistEvent;
    setParam(q, "event_id", AEvent->GetEventID());
    setParam(q, "event_type", AEvent->GetEventType());
    setParam(q, "event_sub_type", AEvent->GetEventSubType());
    // ReserveEvents compares this with the database's clock, so an event due in the future stays
    // waiting until then.
    setParam(q, "event_due", QVariant::fromValue(AEvent->GetEventDue()));
    setParam(q, "event_data", AEvent->GetEventData());
    setParam(q, "event_target", nullable(AEvent->GetEventTarget()));
    Execute(q);
}

QList<TCronEventRow> TQuorvelEventProviderDM::CollectCronEvents()
{
    QMutexLocker lock(&m_mutex);
    TMWClientQuery& q = *qryCollectCronEvents;
    q.Close();
    q.Open();
    QList<TCronEventRow> rows;
    for (q.First(); !q.Eof(); q.Next()) {
        TCronEventRow r;
        r.CronEventID = q.FieldByName(QStringLiteral("cron_event_id"))->AsString();
        r.CronExpression = q.FieldByName(QStringLiteral("cron_expression"))->AsString();
        r.CronTarget = q.FieldByName(QStringLiteral("cron_target"))->AsString();
        r.EventType = q.FieldByName(QStringLiteral("event_type"))->AsInteger();
        r.EventSubType = q.FieldByName(QStringLiteral("event_sub_type"))->AsInteger();
        r.EventData = q.FieldByName(QStringLiteral("event_data"))->AsString();
        // Only 1 counts as durable, which matches the 1 or 0 that PersistCronEvent writes.
        r.Durable = q.FieldByName(QStringLiteral("durable"))->AsInteger() == 1;
        rows.append(r);
    }
    q.Close();
    return rows;
}

// Stores the definition as enabled, so the next CollectCronEvents returns it.
void TQuorvelEventProviderDM::PersistCronEvent(const TIntf<ICronEvent>& ACronEvent)
{
    QMutexLocker lock(&m_mutex);
    TMWClientQuery& q = *qryPersistCronEvent;
    setParam(q, "cron_event_id", ACronEvent->GetCronEventID());
    setParam(q, "cron_expression", ACronEvent->GetCronExpression());
    setParam(q, "cron_target", nullable(ACronEvent->GetCronTarget()));
    setParam(q, "event_type", ACronEvent->GetEventType());
    setParam(q, "event_sub_type", ACronEvent->GetEventSubType());
    setParam(q, "event_data", ACronEvent->GetEventData());
    setParam(q, "durable", ACronEvent->GetDurable() ? 1 : 0);
    Execute(q);
}
