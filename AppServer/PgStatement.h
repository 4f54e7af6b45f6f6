#pragma once

#include <QString>
#include <QVariantList>

class QSqlDatabase;
class QSqlQuery;

// One statement on a PostgreSQL connection through the protocol's one-statement form: the
// text, its values apart from it, and the reply in one round trip (the driver's own prepared
// statements take three), and the server refuses a text that holds a second statement, however
// its quotes are written. Values (as TServerDatabase::ToPostgreSQL makes them: money is its
// decimal text) go as their text: NULL for a missing value or a null text or byte array,
// numbers in the shortest form that reads back the same, bytes as bytea's hex text; any other
// kind is refused. The reply is read as the driver reads its own, NUMERIC (money) as its
// decimal text, never through a double.
namespace PgStatement {

// True when the connection can take a statement now: no reply of the driver's is still
// being read on it.
bool Ready(const QSqlDatabase& db);

// The statement's query, active and positioned before its first row. `?` or `:name` outside
// quotes and comments stands for the next value. A failure is the query's last error.
QSqlQuery Run(const QSqlDatabase& db, const QString& sql, const QVariantList& values, bool forwardOnly);

// The text with each `?` and `:name` outside quotes and comments written $1, $2, …
QString Numbered(const QString& sql);

} // namespace PgStatement
