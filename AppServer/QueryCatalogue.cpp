/*
 * Turns a directory of .sql files into rows of the queries table. Each file is split into header
 * settings and statement text, and the resulting entry is compared with a map loaded from the
 * table, then written if it differs. The map follows each write, so later files are compared with
 * the newest entry. An exception on the way, such as an unreadable file, rolls back the whole run.
 */
#include "AppServer/QueryCatalogue.h"

#include "AppServer/ServerDatabase.h"
#include "vcl/Exceptions.h"
#include "vcl/ScopeExit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>

namespace QueryCatalogue {

void Store(const TServerDatabase& ADatabase, QSqlDatabase& db, const QString& AQueriesDir)
{
    const QDir dir(AQueriesDir);
    // Name order decides between files that declare the same query_name: the last one wins.
    const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    ADatabase.Begin(db);
    auto rollback = ScopeExit([&] { ADatabase.Rollback(db); });
    // What the table holds already: a start on an unchanged catalogue reads it once and writes
    // only the entries whose text or settings differ (a round trip per entry made most of a start
    // on PostgreSQL).
    QHash<QString, QVariantList> stored;
    const TResultSet current = ADatabase.RunNative(
        db,
        QStringLiteral("SELECT query_name, query_str, dev_completed, resolve_table_name, resolve_table_pkey_fields "
                       "FROM queries"),
        {});
    // Converted to the same types and order as entry below, so that the lists compare equal; a
    // NULL text equals the empty string of an absent key.
    for (const QVariantList& row : current.Rows)
        stored.insert(row.value(0).toString(),
                      {row.value(1).toString(), row.value(2).toInt(), row.value(3).toString(), row.value(4).toString()});
    for (const QString& file : files) {
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Cannot read query file %1").arg(f.fileName()));
        // Without a query_name line the file name counts, less its last suffix: "a.b.sql" gives
        // "a.b".
        QString name = QFileInfo(file).completeBaseName(), table, keys, sql;
        int devCompleted = -1;
        bool header = true;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
            const QString t = line.trimmed();
            // The header ends at the first line that is neither blank nor a "--" comment; comments
            // after it stay in the statement.
            if (header && t.startsWith(QLatin1String("--"))) {
                const QString item = t.mid(2).trimmed();
                // "-- dev_completed: 2" has its colon at 13 of the item, giving key
                // "dev_completed" and value "2". Later colons stay in the value, and a remark
                // matching no key is dropped.
                const qsizetype colon = item.indexOf(u':');
                const QString k = item.left(colon).trimmed().toLower();
                const QString v = colon < 0 ? QString() : item.mid(colon + 1).trimmed();
                if (k == QLatin1String("query_name"))
                    name = v;
                else if (k == QLatin1String("resolve_table"))
                    table = v;
                else if (k == QLatin1String("resolve_keys"))
                    keys = v;
                else if (k == QLatin1String("dev_completed"))
                    devCompleted = v.toInt();
                continue;
            }
            if (header && t.isEmpty())
                continue;
            header = false;
            sql += line + u'\n';
        }
        // Blank lines around the statement therefore never count as a difference.
        sql = sql.trimmed();
        const auto found = stored.constFind(name);
        const QVariantList entry{sql, devCompleted, table, keys};
        if (found != stored.cend() && *found == entry)
            continue;
        stored.insert(name, entry); // a later file of the same name still replaces it
        // ON CONFLICT needs a unique key on query_name.
        ADatabase.RunNative(
            db,
            QStringLiteral("INSERT INTO queries (query_name, query_str, dev_completed, resolve_table_name, "
                           "resolve_table_pkey_fields) VALUES (?, ?, ?, ?, ?) ON CONFLICT (query_name) DO UPDATE "
                           "SET query_str = excluded.query_str, dev_completed = excluded.dev_completed, "
                           "resolve_table_name = excluded.resolve_table_name, "
                           "resolve_table_pkey_fields = excluded.resolve_table_pkey_fields"),
            {name, sql, devCompleted, table, keys});
    }
    ADatabase.Commit(db);
    // Only after the commit has returned; if it throws, the guard still rolls back.
    rollback.Dismiss();
}

} // namespace QueryCatalogue
