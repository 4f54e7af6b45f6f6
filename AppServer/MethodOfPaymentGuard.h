#pragma once

#include "AppServer/SqlDialect.h"

class QSqlDatabase;

// The database itself keeps a method of payment that a payment or deferred payment names (in
// any case) from being renamed or deleted. On PostgreSQL a payment naming the method waits for
// a rename or delete of it in progress, so that of the two at once only one passes.
void CreateMethodOfPaymentGuard(QSqlDatabase& ADb, TSqlBackend ABackend);
