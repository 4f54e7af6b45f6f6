#pragma once

#include <QString>

class QSqlDatabase;

// The time limit and the cancelling of client statements on one database connection, by
// its connection name. SQLite: a progress handler stops a statement once its limit has passed
// or it was cancelled. PostgreSQL: the limit is the server's statement_timeout; a cancel is
// sent to the backend. Cancel may be called from any thread.
class TStatementControl
{
public:
    // Made when the connection opens, ended before it closes.
    static void Attach(const QSqlDatabase& db);
    static void Detach(const QString& connectionName);

    // The connection's client statement from now on stops limitMs from now (0: no limit).
    static void Arm(const QSqlDatabase& db, int limitMs);
    // The limit ends (a cancel stays until Reset).
    static void Disarm(const QSqlDatabase& db);
    // The limit ends and a cancel is forgotten: the connection's statements run freely again.
    static void Reset(const QSqlDatabase& db);
    // Stops the statement running on the connection (and any that follows until Disarm).
    static void Cancel(const QString& connectionName);

    // Why the connection's statement was stopped: empty when it was not.
    static QString StopReason(const QSqlDatabase& db);
    // Milliseconds left of the armed limit; -1 without one, 0 once it has passed.
    static qint64 RemainingMs(const QString& connectionName);
};
