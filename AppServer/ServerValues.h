#pragma once

#include "vcl/Currency.h"

class QVariant;

// A money column's value as the database layer hands it over, exactly to its four places:
// a Currency as it is, a decimal text (PostgreSQL NUMERIC, a number SQLite keeps as text) and
// a whole number without passing a double, a binary double (SQLite REAL) rounded once to four
// places; 0 for null and for text that is no number.
Currency MoneyOf(const QVariant& AValue);
