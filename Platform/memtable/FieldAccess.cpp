/*
 * Reads one field of a dataset's current row as a typed value. CurrentField decides whether there
 * is a row and a non-null value to read; the typed readers go through it first and convert with
 * the field's own accessor only when it returns a field. A value that is present but does not
 * convert is not turned into an empty one: the accessor's EConvertError reaches the caller.
 */
#include "FieldAccess.h"

#include "DataSet.h"
#include "Field.h"

TField* CurrentField(const TDataSet* ADataSet, const QString& AField)
{
    if (!ADataSet || !ADataSet->Active())
        return nullptr;
    // A row being inserted, edited, filtered or calculated is current even while the data set
    // shows no rows (the first row of an empty one, a filter building its view).
    const TDataSetState state = ADataSet->State();
    const bool buffered = state == dsInsert || state == dsEdit || state == dsFilter || state == dsCalcFields;
    if (!buffered && ADataSet->IsEmpty())
        return nullptr;
    TField* field = ADataSet->FindField(AField);
    // An absent field and a Null one both end as nullptr, so callers cannot tell them apart.
    return field && !field->IsNull() ? field : nullptr;
}

QString FieldText(const TDataSet* ADataSet, const QString& AField)
{
    const TField* field = CurrentField(ADataSet, AField);
    return field ? field->AsString() : QString();
}

int FieldInt(const TDataSet* ADataSet, const QString& AField)
{
    const TField* field = CurrentField(ADataSet, AField);
    return field ? field->AsInteger() : 0;
}

Currency FieldCurrency(const TDataSet* ADataSet, const QString& AField)
{
    const TField* field = CurrentField(ADataSet, AField);
    return field ? field->AsCurrency() : Currency();
}

TDateTime FieldDate(const TDataSet* ADataSet, const QString& AField)
{
    const TField* field = CurrentField(ADataSet, AField);
    return field ? field->AsDateTime() : TDateTime();
}

bool FieldBool(const TDataSet* ADataSet, const QString& AField)
{
    const TField* field = CurrentField(ADataSet, AField);
    return field && field->AsInteger() != 0;
}

bool FieldFlagSet(const TDataSet* ADataSet, const QString& AField)
{
    const TField* field = CurrentField(ADataSet, AField);
    // A stored 1 is not set here, though FieldBool reads it as true.
    return field && field->AsInteger() == -1;
}
