#pragma once

#include "vcl/DateTime.h"

class QSqlDatabase;

// The demonstration company's working fleet beside the two vehicles of the schema: vehicles at
// each site in several states, bookings on hire, due back, overdue, returned and waiting to be
// picked up around ANow, with their charge lines, and the categories of the vehicle groups.
// Rows that exist are left alone, so a second run changes nothing.
void SeedDemoFleet(QSqlDatabase& ADb, TDateTime ANow);
