#pragma once

#include "AppServer/ServerDatabase.h"

#include <QByteArray>

class TAppServer;

// The query service "KBMMW_QUERY" version "kbmMW_1.0" (functions OPEN, EXECUTE, RESOLVE),
// the batch open "OpenQueriesService" and the data-package fetch "DataPackageService".
//   OPEN    [sql, param names, param values, with field definitions] -> dataset stream
//   EXECUTE [sql, param names, param values] -> rows affected
//   RESOLVE [item, …] -> true; an item is [0, table, key fields "a;b", field names, changes]
//           with a change [update status, values, original values], or [1, sql, names, values]
//           for a statement executed in the same transaction. All or nothing: a row that
//           another client changed or deleted since it was read (its original values no
//           longer match) is refused and nothing is written.
void RegisterQueryServices(TAppServer& server);

// The rows as a memory table's binary all-data stream (field definitions only with withDefs).
QByteArray ResultSetToStream(const TResultSet& rs, bool withDefs);
