#pragma once

#include "vcl/DateTime.h"

#include <QString>
#include <QVariantList>

// Reading a service call's arguments the one way every service does.

// Argument i as text; a missing or Null argument reads as empty.
QString TextArg(const QVariantList& AArgs, int AIndex);
// Argument i as a date: a TDateTime, a Qt date or date-time, or a day serial number.
// Raises "Argument %1 is not a date" otherwise.
TDateTime DateArg(const QVariantList& AArgs, int AIndex);
