#pragma once

#include "vcl/DateTime.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

class QTimer;
class TAppServer;

// Carries out the vehicle lookups clients schedule again: a due event of type 21000 (waiting,
// status 1) holds "T" or "F" (the batch is chargeable) and the registrations in single
// quotes. The registrations are looked up in one batch; each answered vehicle fills the empty
// columns of its "Vehicle" row (by CURRENT_REG_NO) and its make and model is written to the
// catalogue. The event ends done (status 10), its error text naming the registrations still
// unanswered; a refused or broken lookup, or data that is not such a list, ends it failed
// (status -1) with the reason.
class TVehicleLookupRetryProcessor : public QObject
{
    Q_OBJECT
public:
    static QString ProcessorId() { return QStringLiteral("QUORVEL_SERVER"); }

    explicit TVehicleLookupRetryProcessor(TAppServer& AServer, QObject* AParent = nullptr);
    ~TVehicleLookupRetryProcessor() override;

    // Handles every event due at ANow; returns the number of vehicle rows changed. Each event is
    // claimed first, so that servers sharing a database handle it once.
    int ProcessDue(QSqlDatabase& ADb, TDateTime ANow);
    void Start(int AIntervalMs);

private:
    void Tick();
    int Apply(QSqlDatabase& ADb, const QString& AReply, QStringList& AUnanswered);
    void Finish(QSqlDatabase& ADb, const QString& AEventId, int AStatus, const QString& AError);

    TAppServer& m_server;
    QTimer* m_timer = nullptr;
    QString m_connection;
};
