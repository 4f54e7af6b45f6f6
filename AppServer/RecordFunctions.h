#pragma once

#include "AppServer/SqlDialect.h"

#include <QSqlDatabase>
#include <QString>

struct sqlite3;

// What the shared-record tables need of the database beyond their columns: the function
// tags_to_string (an entity's tag answers as one text, the same on both backends) and the
// server key (a GUID text) that replaces an ID of -1 in DATA_SYNC.
namespace RecordFunctions {

// Longest text tags_to_string returns.
constexpr int TagsTextLimit = 2000;

// The SQLite function of one connection.
bool RegisterSqliteFunctions(sqlite3* AHandle);
// The PostgreSQL function and the key triggers of both backends; may run again.
void CreateDatabaseObjects(QSqlDatabase& ADb, TSqlBackend ABackend);

} // namespace RecordFunctions
