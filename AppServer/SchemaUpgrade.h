#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class QSqlDatabase;

// The steps that bring a database made by an earlier version up to the schema files without
// losing a row.
namespace SchemaUpgrade {

// The columns a PostgreSQL database holds, read in one statement when a walk of the schema
// first asks (a query per table took most of a walk). A table the walk meets again, or made
// anew, is read again alone: its first meeting may have changed it.
class TStoredColumns
{
public:
    struct TColumn
    {
        QString Table;  // as stored
        QString Column; // as stored
        int Width = 0;  // character_maximum_length, 0 when none
        bool Float = false;
    };

    explicit TStoredColumns(QSqlDatabase& ADb) : m_db(ADb) {}
    QList<TColumn> Of(const QString& AFile, const QString& ATable);
    // The table was made anew under its name.
    void Forget(const QString& ATable);

private:
    QList<TColumn> Read(const QString& AFile, const QString& ACondition, const QVariant& AValue) const;

    QSqlDatabase& m_db;
    std::optional<QHash<QString, QList<TColumn>>> m_tables; // by lower-case name
    QSet<QString> m_met;                                    // lower-case names
};

// PostgreSQL: each text column of the table that the schema declares wider than the database
// holds it is widened (columns: name, definition as the schema file writes it). SQLite keeps
// no widths.
// AStored: what TStoredColumns::Of gave for this meeting of the table.
void WidenTextColumns(QSqlDatabase& ADb, const QList<TStoredColumns::TColumn>& AStored, const QString& AFile,
                      const QString& ATable, const QList<QPair<QString, QString>>& AColumns);

// PostgreSQL: each column that the schema declares NUMERIC (money) and the database still holds
// as a binary float is changed to the declared type, its values taken to the declared places.
// SQLite stores numbers by value, not by column type.
void MakeMoneyColumnsExact(QSqlDatabase& ADb, const QList<TStoredColumns::TColumn>& AStored, const QString& AFile,
                           const QString& ATable, const QList<QPair<QString, QString>>& AColumns);

// True for "CREATE UNIQUE INDEX [IF NOT EXISTS] name ON table (columns) [WHERE condition]".
bool IsUniqueIndex(const QString& ASql);

// Makes the unique index unless rows already stored break it: then nothing is dropped, the
// index is left out and the answer names the index and the values stored more than once
// (empty when the index stands).
QString CreateUniqueIndex(QSqlDatabase& ADb, const QString& AFile, const QString& ASql);

} // namespace SchemaUpgrade
