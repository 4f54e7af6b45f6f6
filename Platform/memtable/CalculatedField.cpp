/*
 * Adds a calculated field to a dataset at most once: an existing field of that name comes back
 * unchanged, whatever its type, kind or size.
 */
#include "memtable/CalculatedField.h"

#include "memtable/DataSet.h"
#include "memtable/Field.h"

TField* AddCalculatedField(TDataSet* ADataSet, const QString& AName, TFieldType AType, int ASize)
{
    if (TField* existing = ADataSet->FindField(AName))
        return existing;
    TField* field = TField::CreateField(AType);
    field->SetFieldName(AName);
    if (ASize > 0)
        field->SetSize(ASize);
    field->SetFieldKind(fkCalculated);
    field->SetDataSet(ADataSet);
    return field;
}
