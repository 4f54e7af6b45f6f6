#pragma once

class QSqlDatabase;
class QString;
class TServerDatabase;

// The statements clients run by name (queries/*.sql, a "-- key: value" header over the text),
// kept in the queries table. Store brings the table level with the files in one transaction:
// every file's entry is there afterwards, as the file has it; rows of names no file has stay.
namespace QueryCatalogue {

void Store(const TServerDatabase& ADatabase, QSqlDatabase& ADb, const QString& AQueriesDir);

} // namespace QueryCatalogue
