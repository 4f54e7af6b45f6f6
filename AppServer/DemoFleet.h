#pragma once

#include "vcl/DateTime.h"

class QSqlDatabase;

// The demonstration company's working fleet beside the two vehicles of the schema: vehicles at
// each site in several states, bookings on hire, due back, overdue, returned and waiting to be
// picked up around ANow, with their charge lines, and the categories of the vehicle groups.
// Rows that exist are left alone, so a second run changes nothing.
void SeedDemoFleet(QSqlDatabase& ADb, TDateTime ANow);

// The planning demonstration beside it: more vehicles, and bookings in every status the chart and
// the diaries tell apart over the coming weeks (deliveries, collections, off-road hires, a hire
// back that still owes money, a central-reservation request), and tasks with an action date,
// around ANow. Rows that exist are left alone.
void SeedDemoDiary(QSqlDatabase& ADb, TDateTime ANow);
