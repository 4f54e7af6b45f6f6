#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QSqlDatabase;

// The steps that bring a database made by an earlier version up to the schema files without
// losing a row.
namespace SchemaUpgrade {

// PostgreSQL: each text column of the table that the schema declares wider than the database
// holds it is widened (columns: name, definition as the schema file writes it). SQLite keeps
// no widths.
void WidenTextColumns(QSqlDatabase& ADb, const QString& AFile, const QString& ATable,
                      const QList<QPair<QString, QString>>& AColumns);

// PostgreSQL: each column that the schema declares NUMERIC (money) and the database still holds
// as a binary float is changed to the declared type, its values taken to the declared places.
// SQLite stores numbers by value, not by column type.
void MakeMoneyColumnsExact(QSqlDatabase& ADb, const QString& AFile, const QString& ATable,
                           const QList<QPair<QString, QString>>& AColumns);

// True for "CREATE UNIQUE INDEX [IF NOT EXISTS] name ON table (columns) [WHERE condition]".
bool IsUniqueIndex(const QString& ASql);

// Makes the unique index unless rows already stored break it: then nothing is dropped, the
// index is left out and the answer names the index and the values stored more than once
// (empty when the index stands).
QString CreateUniqueIndex(QSqlDatabase& ADb, const QString& AFile, const QString& ASql);

} // namespace SchemaUpgrade
