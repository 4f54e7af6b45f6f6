/*
 * Ties a database transaction to the life of an object, so that leaving the scope without a commit
 * rolls it back.
 */
#include "AppServer/ServerTransaction.h"

#include "AppServer/AppServer.h"
#include "AppServer/ServerDatabase.h"

TServerTransaction::TServerTransaction(TServiceContext& ACtx)
    : m_ctx(ACtx), m_database(ACtx.Server.Database()), m_db(ACtx.Db)
{
    m_database.Begin(m_db);
}

TServerTransaction::~TServerTransaction()
{
    if (m_open)
        m_database.Rollback(m_db);
}

void TServerTransaction::Commit()
{
    m_database.Commit(m_db);
    // Cleared only once the commit has succeeded: a commit that raises is still rolled back, an
    // error from the listeners is not.
    m_open = false;
    m_ctx.Server.Committed(m_ctx);
}

void TServerTransaction::Claim(QStringList ANames)
{
    const QString sql = m_database.Dialect(m_db).TransactionLockSql();
    // A dialect without a lock statement takes no locks.
    if (sql.isEmpty())
        return;
    ANames.sort();
    ANames.removeDuplicates();
    for (const QString& name : ANames)
        m_database.RunNative(m_db, sql, {name});
}
