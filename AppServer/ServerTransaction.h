#pragma once

#include "AppServer/ServiceRegistry.h"

#include <QStringList>

#include <utility>

// One transaction on a service call's connection: begun when made, undone when its scope
// ends on any path that did not commit (a raised error, an early refusal).
class TServerTransaction
{
public:
    explicit TServerTransaction(TServiceContext& ACtx);
    ~TServerTransaction();
    TServerTransaction(const TServerTransaction&) = delete;
    TServerTransaction& operator=(const TServerTransaction&) = delete;

    // Commits, then runs the server's commit listeners.
    void Commit();

    // Holds the named locks until this transaction ends: work that must happen once takes
    // them first, so that a second attempt, on any server of the database, waits and then
    // sees what the first stored. Taken in name order, so two callers never deadlock.
    void Claim(QStringList ANames);
    void Claim(const QString& AName) { Claim(QStringList{AName}); }

private:
    TServiceContext& m_ctx;
    TServerDatabase& m_database;
    QSqlDatabase& m_db;
    bool m_open = true;
};

// Runs AWork in one transaction: committed when it returns, undone when it raises.
template <class F>
auto InTransaction(TServiceContext& ACtx, F&& AWork)
{
    TServerTransaction transaction(ACtx);
    auto result = std::forward<F>(AWork)();
    transaction.Commit();
    return result;
}
