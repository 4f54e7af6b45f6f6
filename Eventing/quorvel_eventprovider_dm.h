#pragma once

#include "Eventing/quorvel.eventing.h"

#include <QList>
#include <QMutex>

#include <memory>

class TMWClientConnectionPool;
class TMWClientQuery;
class TMWPooledSimpleClient;

// One reserved row of the server's event table.
struct TEventRow
{
    QString EventID;
    int EventType = 0;
    int EventSubType = 0;
    QString EventTarget;
    QString EventData;
    int ProcessCount = 0;
};

// One enabled row of the server's cron definitions.
struct TCronEventRow
{
    QString CronEventID;
    QString CronExpression;
    QString CronTarget;
    int EventType = 0;
    int EventSubType = 0;
    QString EventData;
    bool Durable = false;
};

// The statements of the polling provider on the server's event tables, sent through the
// query service of a connection pool. Statements of one module never run at the same time
// (the poll's thread and the delivery thread both write statuses).
class TQuorvelEventProviderDM
{
public:
    explicit TQuorvelEventProviderDM(TMWClientConnectionPool* APool);
    ~TQuorvelEventProviderDM();

    // Puts this node's reserved and in-progress rows back to waiting (once per module).
    void ResetStuckEvents(const QString& ANodeID);
    bool StuckEventsReset() const { return m_stuckReset; }
    void ReserveEvents(const QString& ANodeID);
    QList<TEventRow> CollectEvents(const QString& ANodeID);
    void UpdateEventToInProgress(const QString& AEventID);
    void UpdateEventToCompleted(const QString& AEventID);
    // Back to waiting with the count raised, or failed for good (-1).
    void UpdateEventToError(const QString& AEventID, int AStatus, const QString& AErrorText, int AProcessCount);
    void PersistEvent(const TIntf<IEvent>& AEvent);
    QList<TCronEventRow> CollectCronEvents();
    void PersistCronEvent(const TIntf<ICronEvent>& ACronEvent);

private:
    int Execute(TMWClientQuery& AQuery);

    QMutex m_mutex;
    std::unique_ptr<TMWPooledSimpleClient> m_client;
    std::unique_ptr<TMWClientQuery> qResetStuckEvents;
    std::unique_ptr<TMWClientQuery> qryReserveEvents;
    std::unique_ptr<TMWClientQuery> qryCollectEvents;
    std::unique_ptr<TMWClientQuery> qryUpdateEventToInProgress;
    std::unique_ptr<TMWClientQuery> qryUpdateEventToCompleted;
    std::unique_ptr<TMWClientQuery> qryUpdateEventToError;
    std::unique_ptr<TMWClientQuery> qryPersistEvent;
    std::unique_ptr<TMWClientQuery> qryCollectCronEvents;
    std::unique_ptr<TMWClientQuery> qryPersistCronEvent;
    bool m_stuckReset = false;
};
