/*
 * Keeps one SQL text prepared for repeated runs with positional values. The constructor settles
 * the path for the object's life: a driver that hands out a raw sqlite3 pointer leads to m_stmt,
 * any other to m_query, and Exec branches on m_query. The connection has to stay open as long as
 * the object lives.
 */
#include "AppServer/PreparedStatement.h"

#include "AppServer/ServerDatabase.h"
#include "vcl/Exceptions.h"

#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

namespace {

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // The variant's data is the pointer itself, hence the pointer to a pointer; the cast holds
    // only for this type name.
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(h.constData());
    return nullptr;
}

QString queryError(const QSqlQuery& q)
{
    return q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText();
}

} // namespace

TPreparedStatement::TPreparedStatement(QSqlDatabase& db, const QString& sql)
{
    if (sqlite3* h = sqliteHandle(db)) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(h));
            // The destructor does not run when a constructor throws, so the cleanup is done here,
            // after the message is read.
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw EDatabaseError(message);
        }
        return;
    }
    m_query.emplace(db);
    m_query->setForwardOnly(true);
    if (!m_query->prepare(sql))
        throw EDatabaseError(queryError(*m_query));
}

TPreparedStatement::~TPreparedStatement()
{
    sqlite3_finalize(m_stmt);
}

int TPreparedStatement::Exec(const QVariantList& values)
{
    if (m_query) {
        for (int i = 0; i < values.size(); ++i)
            m_query->bindValue(i, TServerDatabase::ToPostgreSQL(values[i]));
        if (!m_query->exec())
            throw EDatabaseError(queryError(*m_query));
        return m_query->numRowsAffected();
    }
    sqlite3* h = sqlite3_db_handle(m_stmt);
    // Runs on return and on throw, once the count or message has been taken. Bindings go before
    // m_texts because they point into its buffers.
    auto reset = qScopeGuard([this] {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_texts.clear();
    });
    m_texts.reserve(size_t(values.size()));
    int rc = SQLITE_OK;
    // Stops at the first failed bind: three values for two placeholders give SQLITE_RANGE on the
    // third, the step is skipped and the check below throws.
    for (int i = 0; i < values.size() && rc == SQLITE_OK; ++i) {
        const QVariant v = TServerDatabase::ToDatabase(values[i]);
        const int at = i + 1;
        switch (v.metaType().id()) {
        case QMetaType::Int: rc = sqlite3_bind_int(m_stmt, at, v.toInt()); break;
        case QMetaType::LongLong: rc = sqlite3_bind_int64(m_stmt, at, v.toLongLong()); break;
        case QMetaType::Double: rc = sqlite3_bind_double(m_stmt, at, v.toDouble()); break;
        case QMetaType::QString: {
            const QString& s = *static_cast<const QString*>(v.constData());
            if (s.isNull()) {
                rc = sqlite3_bind_null(m_stmt, at);
                break;
            }
            m_texts.push_back(s.toUtf8());
            rc = sqlite3_bind_text(m_stmt, at, m_texts.back().constData(), int(m_texts.back().size()), SQLITE_STATIC);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
            if (b.isNull()) {
                rc = sqlite3_bind_null(m_stmt, at);
                break;
            }
            // Shares the buffer of v, which itself ends with this turn of the loop; SQLITE_STATIC
            // makes no copy.
            m_texts.push_back(b);
            rc = sqlite3_bind_blob(m_stmt, at, m_texts.back().constData(), int(m_texts.back().size()), SQLITE_STATIC);
            break;
        }
        default: rc = sqlite3_bind_null(m_stmt, at); break;
        }
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(h)));
    // An UPDATE that matches no row gives 0 here, not an error; resolveDataset relies on that to
    // detect a changed record.
    return sqlite3_changes(h);
}
