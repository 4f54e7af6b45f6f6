/*
 * Brings stored columns and unique indexes into line with the schema files. TStoredColumns tells
 * what the database holds for a table; that list goes to WidenTextColumns and
 * MakeMoneyColumnsExact, which compare it with the declared lines and alter only what differs.
 * Index statements are recognised by IsUniqueIndex and carried out by CreateUniqueIndex, which
 * looks for clashing rows first. A failed statement raises EDatabaseError with the schema file's
 * name, while clashing rows come back as a text, so the caller can go on.
 */
#include "AppServer/SchemaUpgrade.h"

#include "AppServer/ServerDatabase.h"
#include "vcl/Exceptions.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Takes off one enclosing pair of quotes. The size test keeps a lone quote from counting as both
// its start and its end.
QString unquoted(const QString& AName)
{
    const QString n = AName.trimmed();
    return n.startsWith(u'"') && n.endsWith(u'"') && n.size() >= 2 ? n.mid(1, n.size() - 2) : n;
}

// PostgreSQL folds unquoted names to lower case, so a name as stored has to be quoted to be found
// again; a quote inside it is doubled.
QString quoted(const QString& AName)
{
    return u'"' + QString(AName).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Captures the index name, the table, the column list and the condition, in that order. The column
// list is matched lazily but the pattern is anchored at the end, so a nested bracket survives:
// (lower(name)) yields lower(name). Statements may run over several lines.
const QRegularExpression& uniqueIndex()
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*CREATE\\s+UNIQUE\\s+INDEX\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?(\\S+)\\s+ON\\s+(\"[^\"]+\"|[A-"
                       "Za-z_][A-Za-z0-9_]*)"
                       "\\s*\\((.*?)\\)\\s*(?:WHERE\\s+(.*?))?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re;
}

} // namespace

// ACondition is joined to the statement as SQL, so values belong in AValue, bound to its
// placeholder. An unlimited or non-text column reads as width 0.
QList<SchemaUpgrade::TStoredColumns::TColumn> SchemaUpgrade::TStoredColumns::Read(const QString& AFile,
                                                                                  const QString& ACondition,
                                                                                  const QVariant& AValue) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT table_name, column_name, COALESCE(character_maximum_length, 0), "
                             "data_type IN ('double precision', 'real') FROM information_schema.columns "
                             "WHERE table_schema = current_schema()")
              + ACondition);
    // An invalid variant means that the condition has no placeholder to bind.
    if (AValue.isValid())
        q.addBindValue(AValue);
    if (!q.exec())
        throw EDatabaseError(QStringLiteral("Schema %1: %2").arg(AFile, q.lastError().text()));
    QList<TColumn> columns;
    while (q.next())
        columns.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toBool()});
    return columns;
}

// Asking for A, B and then A again runs two statements: the first reads all tables, B is answered
// from that copy, and the second A is read alone. Names are compared in lower case, so a table is
// found whatever case the schema file uses.
QList<SchemaUpgrade::TStoredColumns::TColumn> SchemaUpgrade::TStoredColumns::Of(const QString& AFile,
                                                                                const QString& ATable)
{
    const QString key = unquoted(ATable).toLower();
    if (m_met.contains(key))
        return Read(AFile, QStringLiteral(" AND lower(table_name) = ?"), key);
    m_met.insert(key);
    if (!m_tables) {
        m_tables.emplace();
        for (TColumn& c : Read(AFile, QString(), QVariant()))
            (*m_tables)[c.Table.toLower()].append(std::move(c));
    }
    return m_tables->value(key);
}

// The old columns stay in the copy but are no longer used, since Of tests m_met first and reads
// such a table from the database.
void SchemaUpgrade::TStoredColumns::Forget(const QString& ATable)
{
    m_met.insert(unquoted(ATable).toLower());
}

// Only ever widens: declared as VARCHAR(80), a stored width of 50 becomes 80, while a stored 100
// stays, so no value can be cut.
void SchemaUpgrade::WidenTextColumns(QSqlDatabase& ADb, const QList<TStoredColumns::TColumn>& AStored,
                                     const QString& AFile, const QString& ATable,
                                     const QList<QPair<QString, QString>>& AColumns)
{
    if (ADb.driverName() != QLatin1String("QPSQL"))
        return;
    // Matches a column name, quoted or bare, followed by CHAR or VARCHAR with a length. Other
    // types do not match and their lines are passed over.
    static const QRegularExpression declared(
        QStringLiteral("^\\s*(?:\"[^\"]+\"|\\S+)\\s+(?:VAR)?CHAR\\s*\\(\\s*(\\d+)\\s*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    for (const auto& [column, line] : AColumns) {
        const QRegularExpressionMatch m = declared.match(line);
        if (!m.hasMatch())
            continue;
        const int width = m.captured(1).toInt();
        for (const TStoredColumns::TColumn& s : AStored) {
            // Width 0 means no limit, which is already wider than any declared length.
            if (s.Width == 0 || s.Column.compare(column, Qt::CaseInsensitive) != 0 || s.Width >= width)
                continue;
            QSqlQuery alter(ADb);
            if (!alter.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE VARCHAR(%3)")
                                .arg(quoted(s.Table), quoted(s.Column))
                                .arg(width)))
                throw EDatabaseError(QStringLiteral("Schema %1: widening %2 of %3: %4")
                                         .arg(AFile, column, ATable, alter.lastError().text()));
        }
    }
}

// Touches only columns still stored as floats, so running it again after a success alters nothing.
// Under NUMERIC(12,2) a stored 19.999 becomes 20.00.
void SchemaUpgrade::MakeMoneyColumnsExact(QSqlDatabase& ADb, const QList<TStoredColumns::TColumn>& AStored,
                                          const QString& AFile, const QString& ATable,
                                          const QList<QPair<QString, QString>>& AColumns)
{
    if (ADb.driverName() != QLatin1String("QPSQL"))
        return;
    // Both precision and scale must be written; a plain NUMERIC or NUMERIC(10) is passed over.
    static const QRegularExpression declared(
        QStringLiteral("^\\s*(?:\"[^\"]+\"|\\S+)\\s+NUMERIC\\s*\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    for (const auto& [column, line] : AColumns) {
        const QRegularExpressionMatch m = declared.match(line);
        if (!m.hasMatch())
            continue;
        const int precision = m.captured(1).toInt();
        const int scale = m.captured(2).toInt();
        for (const TStoredColumns::TColumn& f : AStored) {
            if (!f.Float || f.Column.compare(column, Qt::CaseInsensitive) != 0)
                continue;
            // A float becomes numeric through its shortest decimal text (15 digits), so 45.99
            // stays 45.99; one statement, so a value that does not fit changes nothing.
            QSqlQuery alter(ADb);
            if (!alter.exec(
                    QStringLiteral(
                        "ALTER TABLE %1 ALTER COLUMN %2 TYPE NUMERIC(%3,%4) USING round(CAST(%2 AS NUMERIC), %4)")
                        .arg(quoted(f.Table), quoted(f.Column))
                        .arg(precision)
                        .arg(scale)))
                throw EDatabaseError(QStringLiteral("Schema %1: making %2 of %3 exact: %4")
                                         .arg(AFile, column, ATable, alter.lastError().text()));
        }
    }
}

// Uses the same pattern as CreateUniqueIndex, so a statement accepted here is never rejected there
// for its form.
bool SchemaUpgrade::IsUniqueIndex(const QString& ASql)
{
    return uniqueIndex().match(ASql).hasMatch();
}

// Looks for clashes before creating anything, because the database would reject the index without
// listing all the values at fault.
QString SchemaUpgrade::CreateUniqueIndex(QSqlDatabase& ADb, const QString& AFile, const QString& ASql)
{
    const QRegularExpressionMatch m = uniqueIndex().match(ASql);
    if (!m.hasMatch())
        throw EDatabaseError(QStringLiteral("Schema %1: not a unique index: %2").arg(AFile, ASql));
    const QString index = m.captured(1);
    const QString table = m.captured(2);
    const QString columns = m.captured(3).trimmed();
    const QString condition = m.captured(4).trimmed();
    // Rows with a Null in the key never clash.
    QStringList where;
    for (const QString& c : columns.split(u','))
        where.append(QStringLiteral("(%1) IS NOT NULL").arg(c.trimmed()));
    // A partial index binds only the rows its condition holds for, so only those are checked.
    // Columns A, B with the condition C = 1 give (A) IS NOT NULL AND (B) IS NOT NULL AND (C = 1).
    if (!condition.isEmpty())
        where.append(QStringLiteral("(%1)").arg(condition));
    // Joins the key into one text for the message, so that the first result column holds all of
    // it: A,B is selected as A || ', ' || B. Grouping still uses the separate columns.
    QString shown = columns;
    shown.replace(QStringLiteral(","), QStringLiteral(" || ', ' || "));
    QSqlQuery dup(ADb);
    if (!dup.exec(QStringLiteral("SELECT %1, COUNT(*) FROM %2 WHERE %3 GROUP BY %4 HAVING COUNT(*) > 1 ORDER BY 1")
                      .arg(shown, table, where.join(QStringLiteral(" AND ")), columns)))
        throw EDatabaseError(QStringLiteral("Schema %1: checking %2: %3").arg(AFile, index, dup.lastError().text()));
    QStringList clashes;
    int groups = 0;
    while (dup.next()) {
        // Counting goes on after the tenth group so the rest can be summed up: 13 groups give ten
        // entries and "and 3 more".
        if (++groups <= 10)
            clashes.append(QStringLiteral("%1 (%2 rows)").arg(dup.value(0).toString()).arg(dup.value(1).toInt()));
    }
    if (groups > 0) {
        if (groups > clashes.size())
            clashes.append(QStringLiteral("and %1 more").arg(groups - clashes.size()));
        return QStringLiteral(
                   "Schema %1: the unique index %2 on %3 (%4) is left out until these values, stored more than "
                   "once, are resolved: %5")
            .arg(AFile, index, table, columns, clashes.join(QStringLiteral("; ")));
    }
    // The statement runs as the schema file wrote it. The empty answer below is the caller's sign
    // that no clash was found and the statement succeeded.
    QSqlQuery create(ADb);
    if (!create.exec(ASql))
        throw EDatabaseError(QStringLiteral("Schema %1: %2").arg(AFile, create.lastError().text()));
    return {};
}
