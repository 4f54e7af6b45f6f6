#pragma once

#include "AppServer/SqlDialect.h"

class QSqlDatabase;

// The database itself keeps an archived vehicle group free of live vehicles: archiving a group
// that a vehicle not off fleet belongs to is refused ("Cannot Archive, Live Vehicles"), and so
// is a vehicle joining an archived group. On PostgreSQL the vehicle's check waits for an
// archive of the group in progress, so that of the two at once only one passes.
void CreateGroupArchiveGuard(QSqlDatabase& ADb, TSqlBackend ABackend);
