#pragma once

#include "AppServer/SqlDialect.h"

class QSqlDatabase;
class QString;

// The change stamps of the allocation chart's tables ("Booking", "BookVehicle", "Vehicle" and
// "Vehicle Stats"): every insert or update of a row, by any statement (client, resolver or
// service), sets its UPDATEDAT from the one chart clock, which only moves forward and never
// hands out a stamp twice. Stamps follow the order in which their transactions commit: on SQLite
// one writer runs at a time; on PostgreSQL the stamps are drawn when the transaction commits
// (deferred triggers), under the clock row's lock. So a reader that has seen stamp S will find
// every later change above S. Made with the schema; may run again.
namespace ChartStamps {

// Names of the triggers that draw stamps: their statements may touch the clock, which client
// statements may not.
inline constexpr char TriggerPrefix[] = "chart_stamp_";
inline constexpr char ClockTable[] = "chart_clock";

void CreateDatabaseObjects(QSqlDatabase& ADb, TSqlBackend ABackend);

// True for a table whose UPDATEDAT the server sets (the name as the schema spells it, any case).
bool IsStamped(const QString& ATable);

// The stamp column.
inline constexpr char StampColumn[] = "UPDATEDAT";

} // namespace ChartStamps
