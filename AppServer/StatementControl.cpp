/*
 * Keeps a shared record for each attached connection name, through which a running statement is
 * stopped by a time limit or from another thread. Arm and Disarm move the record's deadline,
 * Cancel raises its flag, and SQLite's progress callback reads both while a statement runs.
 * StopReason judges afterwards from the same fields, so ask it before Disarm or Reset clears them.
 */
#include "AppServer/StatementControl.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <atomic>
#include <memory>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

struct TControl
{
    // Borrowed from the Qt driver, so Detach must come before the connection closes; PgCancel
    // below is owned and freed here.
    sqlite3* Sqlite = nullptr;
    PGcancel* PgCancel = nullptr;
    std::atomic<qint64> DeadlineMs{0}; // steady clock; 0: none
    std::atomic<int> LimitMs{0};
    std::atomic_bool Cancelled{false};
    ~TControl()
    {
        if (PgCancel)
            PQfreeCancel(PgCancel);
    }
};

// Guards the table alone. The fields that change after Attach are atomics, because progress reads
// them without this lock.
QMutex g_lock;
QHash<QString, std::shared_ptr<TControl>> g_controls;

qint64 nowMs()
{
    return QDeadlineTimer::current().deadline();
}

std::shared_ptr<TControl> find(const QString& name)
{
    QMutexLocker lock(&g_lock);
    return g_controls.value(name);
}

// Runs inside SQLite in the thread that executes the statement; a non-zero return makes SQLite
// abort it as interrupted.
int progress(void* data)
{
    auto* c = static_cast<TControl*>(data);
    if (c->Cancelled.load(std::memory_order_relaxed))
        return 1;
    const qint64 deadline = c->DeadlineMs.load(std::memory_order_relaxed);
    return deadline != 0 && nowMs() >= deadline ? 1 : 0;
}

} // namespace

void TStatementControl::Attach(const QSqlDatabase& db)
{
    auto c = std::make_shared<TControl>();
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        c->Sqlite = *static_cast<sqlite3* const*>(handle.constData());
        // About every thousand virtual machine steps: a slow statement is stopped within
        // milliseconds, a quick one pays nothing noticeable.
        sqlite3_progress_handler(c->Sqlite, 1000, progress, c.get());
    } else if (handle.isValid()
               && (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0)) {
        c->PgCancel = PQgetCancel(*static_cast<PGconn* const*>(handle.constData()));
    }
    QMutexLocker lock(&g_lock);
    g_controls.insert(db.connectionName(), std::move(c));
}

void TStatementControl::Detach(const QString& connectionName)
{
    std::shared_ptr<TControl> c;
    {
        QMutexLocker lock(&g_lock);
        c = g_controls.take(connectionName);
    }
    // The handler holds a raw pointer to the record, so it is removed while c still keeps the
    // record alive.
    if (c && c->Sqlite)
        sqlite3_progress_handler(c->Sqlite, 0, nullptr, nullptr);
}

void TStatementControl::Arm(const QSqlDatabase& db, int limitMs)
{
    if (const auto c = find(db.connectionName())) {
        // Kept for StopReason's message; the deadline does the stopping. A limit of 1500 armed at
        // 10000 gives the deadline 11500.
        c->LimitMs = limitMs;
        c->DeadlineMs = limitMs > 0 ? nowMs() + limitMs : 0;
    }
}

void TStatementControl::Disarm(const QSqlDatabase& db)
{
    if (const auto c = find(db.connectionName()))
        c->DeadlineMs = 0;
}

void TStatementControl::Reset(const QSqlDatabase& db)
{
    if (const auto c = find(db.connectionName())) {
        c->DeadlineMs = 0;
        c->Cancelled = false;
    }
}

void TStatementControl::Cancel(const QString& connectionName)
{
    // Under the lock, so that the connection cannot be closed (Detach) meanwhile.
    QMutexLocker lock(&g_lock);
    const std::shared_ptr<TControl> c = g_controls.value(connectionName);
    if (!c)
        return;
    c->Cancelled = true;
    // The interrupt reaches statements running now; the flag set above makes progress stop later
    // ones as well, until Reset.
    if (c->Sqlite)
        sqlite3_interrupt(c->Sqlite);
    if (c->PgCancel) {
        char error[256] = {};
        if (!PQcancel(c->PgCancel, error, int(sizeof error)))
            qWarning("quorvel-server: a statement could not be cancelled: %s", error);
    }
}

QString TStatementControl::StopReason(const QSqlDatabase& db)
{
    const auto c = find(db.connectionName());
    if (!c)
        return QString();
    // Tested first, so a cancel is the reason given even when the deadline has passed too.
    if (c->Cancelled)
        return QStringLiteral("The statement was stopped: its connection closed");
    const qint64 deadline = c->DeadlineMs;
    if (deadline != 0 && nowMs() >= deadline)
        return QStringLiteral("The statement ran past the server's time limit of %1 s and was stopped")
            .arg(QString::number(c->LimitMs / 1000.0, 'g', 3));
    return QString();
}

qint64 TStatementControl::RemainingMs(const QString& connectionName)
{
    const auto c = find(connectionName);
    const qint64 deadline = c ? c->DeadlineMs.load() : 0;
    // Clamped so that a passed deadline cannot look like "no limit": 11500 seen at 12000 gives 0,
    // not -500.
    return deadline == 0 ? -1 : qMax<qint64>(0, deadline - nowMs());
}
