#pragma once

#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QString>

class TDataSet;
class TField;

// Typed reads of the current row by field name, the one behaviour for every caller: a missing
// data set, one that is closed or has no current row, a missing field and a Null all read as the
// type's empty value ("", 0, a zero Currency, a zero TDateTime, false). Money is read into
// Currency exactly; a flag is true when its value is non-zero (the stored -1 or 1). The row
// being inserted or edited, and the row a filter or a calculation is looking at, is current.
QString FieldText(const TDataSet* ADataSet, const QString& AField);
int FieldInt(const TDataSet* ADataSet, const QString& AField);
Currency FieldCurrency(const TDataSet* ADataSet, const QString& AField);
TDateTime FieldDate(const TDataSet* ADataSet, const QString& AField);
bool FieldBool(const TDataSet* ADataSet, const QString& AField);
// A stored 16-bit flag read as its rules read it: set only when it holds -1 (the stored true);
// 0, 1, any other value and every empty case above are not set.
bool FieldFlagSet(const TDataSet* ADataSet, const QString& AField);
// The field of the current row, or nullptr in each of the empty cases above.
TField* CurrentField(const TDataSet* ADataSet, const QString& AField);
