#pragma once

#include "vcl/DateTime.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QTimer;
class TServerDatabase;

// Carries out the redactions clients schedule: a due event of type 8888 (waiting, status 1)
// names a client in its data; the client's personal fields are blanked, its key kept, its
// BVRLARiscMSG set to "REDACTED", and the event ends as done (status 10). A client that is no
// longer "PENDING" (its redaction was cancelled) is left as it is; the event still ends. A
// client that gained a reason for processing since it was scheduled (the catalogue query
// "ClientCanBeRedacted" under the retention settings) is not redacted: its schedule is
// cancelled.
class TRedactionProcessor : public QObject
{
    Q_OBJECT
public:
    static constexpr int RedactionEventType = 8888;
    // The processor's name in processor_id of the events it handled.
    static QString ProcessorId() { return QStringLiteral("QUORVEL_SERVER"); }
    // The client columns a redaction empties.
    static const QStringList& PersonalColumns();

    explicit TRedactionProcessor(TServerDatabase& ADatabase, QObject* AParent = nullptr);
    ~TRedactionProcessor() override;

    // Handles every event due at ANow, each in a transaction of its own; returns the number of
    // clients redacted. A server sharing the database with others claims each event first, so
    // an event is handled once.
    int ProcessDue(QSqlDatabase& ADb, TDateTime ANow);
    // Runs ProcessDue on a connection of its own every AIntervalMs (the server's main loop).
    void Start(int AIntervalMs);

private:
    void Tick();
    bool ClientCanBeRedacted(QSqlDatabase& ADb, const QString& AClientNo, TDateTime ANow);
    int RetentionSetting(QSqlDatabase& ADb, const QString& AName, int ADefault);

    TServerDatabase& m_database;
    QTimer* m_timer = nullptr;
    QString m_connection;
};
