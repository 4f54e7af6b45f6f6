#pragma once

class QSqlDatabase;

// The demonstration company's group availability rules (a default minimum hire, a Christmas
// period every year, notice for the vans, one group withdrawn) and its contract types with
// their rental agreements. Rows that exist are left alone, so a second run changes nothing.
void SeedDemoAvailability(QSqlDatabase& ADb);
