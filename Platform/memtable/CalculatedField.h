#pragma once

#include "memtable/DBTypes.h"

#include <QString>

class TDataSet;
class TField;

// A calculated field of the dataset (its value comes from OnCalcFields), added while the
// dataset is closed; the field already there when the dataset has one of that name.
TField* AddCalculatedField(TDataSet* ADataSet, const QString& AName, TFieldType AType, int ASize = 0);
