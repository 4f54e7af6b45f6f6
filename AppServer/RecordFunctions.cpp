/*
 * Gives both database backends the same two helpers, a text of an entity's tags and a generated
 * key for DATA_SYNC rows inserted with ID '-1'. On SQLite the tag function is C++ code that must
 * be registered on each connection that uses it, while its key trigger is stored in the database.
 * On PostgreSQL both are stored objects, created by one call. A change to the tag text's order,
 * separators or NULL handling has to be made in the C++ code and in the PostgreSQL function alike.
 */
#include "AppServer/RecordFunctions.h"

#include "vcl/Exceptions.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <sqlite3.h>

namespace {

// "NAME=VALUE" per tag of the entity, by tag name, joined by ", "; an unanswered tag shows
// "NAME=". The PostgreSQL function gives the same text.
const char* const TagsSelect =
    "SELECT ts.TAG_NAME, t.TAG_VALUE FROM TAG t JOIN TAG_SETUP ts ON ts.ID = t.TAG_SETUP_ID "
    "WHERE t.ENTITY_ID = ?1 ORDER BY COALESCE(ts.TAG_NAME, ''), t.ID";

void sqliteTagsToString(sqlite3_context* AContext, int AArgc, sqlite3_value** AArgv)
{
    if (AArgc != 1 || sqlite3_value_type(AArgv[0]) == SQLITE_NULL) {
        sqlite3_result_null(AContext);
        return;
    }
    sqlite3* db = sqlite3_context_db_handle(AContext);
    sqlite3_stmt* stmt = nullptr;
    // The query runs on the connection that called the function, so it also sees that connection's
    // uncommitted tags.
    if (sqlite3_prepare_v2(db, TagsSelect, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_result_error(AContext, sqlite3_errmsg(db), -1);
        return;
    }
    sqlite3_bind_value(stmt, 1, AArgv[0]);
    QStringList parts;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        auto text = [&](int AColumn) {
            const auto* s = reinterpret_cast<const char*>(sqlite3_column_text(stmt, AColumn));
            return s ? QString::fromUtf8(s) : QString();
        };
        parts.append(text(0) + u'=' + text(1));
    }
    if (rc != SQLITE_DONE) {
        // The message is taken before the statement is finalized, because a later call on the
        // connection may replace it.
        sqlite3_result_error(AContext, sqlite3_errmsg(db), -1);
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_finalize(stmt);
    // The cut is made on the QString, before the conversion, so the limit does not count bytes:
    // 2000 accented letters pass whole and take more than 2000 bytes.
    const QByteArray result = parts.join(QStringLiteral(", ")).left(RecordFunctions::TagsTextLimit).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed as the array is gone when this
    // function returns.
    sqlite3_result_text(AContext, result.constData(), int(result.size()), SQLITE_TRANSIENT);
}

void runStatement(QSqlDatabase& ADb, const QString& ASql)
{
    QSqlQuery q(ADb);
    if (!q.exec(ASql))
        throw EDatabaseError(QStringLiteral("Preparing the record functions: %1").arg(q.lastError().text()));
}

} // namespace

bool RecordFunctions::RegisterSqliteFunctions(sqlite3* AHandle)
{
    return sqlite3_create_function_v2(AHandle, "tags_to_string", 1, SQLITE_UTF8, nullptr, sqliteTagsToString, nullptr,
                                      nullptr, nullptr)
           == SQLITE_OK;
}

void RecordFunctions::CreateDatabaseObjects(QSqlDatabase& ADb, TSqlBackend ABackend)
{
    if (ABackend == TSqlBackend::SQLite) {
        // An SQLite trigger cannot assign to NEW, so the row is stored with '-1' first and then
        // updated. The random parts are 4, 2, 2, 2 and 6 bytes, which gives 32 hex digits and 4
        // hyphens, 36 characters in GUID layout. With IF NOT EXISTS, a changed trigger text does
        // not reach a database that already has the trigger.
        runStatement(
            ADb,
            QStringLiteral(
                "CREATE TRIGGER IF NOT EXISTS data_sync_server_key AFTER INSERT ON DATA_SYNC WHEN NEW.ID = '-1' BEGIN "
                "UPDATE DATA_SYNC SET ID = lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-' || "
                "hex(randomblob(2)) "
                "|| '-' || hex(randomblob(2)) || '-' || hex(randomblob(6))) WHERE ID = '-1'; END"));
        return;
    }
    // Byte order of the names, as SQLite's default collation sorts them.
    runStatement(
        ADb,
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION tags_to_string(p_entity varchar) RETURNS varchar LANGUAGE sql STABLE AS $$ "
            "SELECT coalesce(left(string_agg(coalesce(ts.tag_name, '') || '=' || coalesce(t.tag_value, ''), ', ' "
            "ORDER BY coalesce(ts.tag_name, '') COLLATE \"C\", t.id COLLATE \"C\"), %1), '') "
            "FROM tag t JOIN tag_setup ts ON ts.id = t.tag_setup_id WHERE t.entity_id = p_entity $$")
            .arg(RecordFunctions::TagsTextLimit));
    // Running before the insert, the trigger can change NEW itself, so '-1' is never stored. The
    // function must exist before the trigger that names it is created.
    runStatement(
        ADb,
        QStringLiteral("CREATE OR REPLACE FUNCTION data_sync_server_key() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "IF NEW.id = '-1' THEN NEW.id := gen_random_uuid()::text; END IF; RETURN NEW; END $$"));
    // Dropping first lets this run again, as a plain CREATE TRIGGER fails when the name is taken.
    runStatement(ADb, QStringLiteral("DROP TRIGGER IF EXISTS data_sync_server_key ON data_sync"));
    runStatement(ADb, QStringLiteral("CREATE TRIGGER data_sync_server_key BEFORE INSERT ON data_sync FOR EACH ROW "
                                     "EXECUTE FUNCTION data_sync_server_key()"));
}
