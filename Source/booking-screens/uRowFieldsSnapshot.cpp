/*
 * Remembers chosen field values of a dataset's current row and writes them back on request.
 * Restore works on whichever row is current then, so the dataset must still stand on the row that
 * was read.
 */
#include "Source/booking-screens/uRowFieldsSnapshot.h"

#include "memtable/DataSet.h"
#include "memtable/Field.h"

TRowFieldsSnapshot::TRowFieldsSnapshot(TDataSet* ADataSet, const QStringList& AFields) : m_dataSet(ADataSet)
{
    // A first row being inserted still counts as a row, though the dataset is otherwise empty.
    if (!ADataSet || !ADataSet->Active() || (ADataSet->IsEmpty() && ADataSet->State() != dsInsert))
        return;
    for (const QString& name : AFields)
        m_values.append({name, ADataSet->FieldByName(name)->Value()});
}

void TRowFieldsSnapshot::Restore() const
{
    if (!m_dataSet || !m_dataSet->Active() || m_values.isEmpty())
        return;
    bool changed = false;
    for (const auto& [name, value] : m_values)
        changed = changed || m_dataSet->FieldByName(name)->Value() != value;
    if (!changed)
        return;
    // A row already in edit or insert is left so, unposted, for whoever opened it.
    const bool wasEditing = m_dataSet->State() == dsEdit || m_dataSet->State() == dsInsert;
    if (!wasEditing)
        m_dataSet->Edit();
    for (const auto& [name, value] : m_values)
        if (m_dataSet->FieldByName(name)->Value() != value)
            m_dataSet->FieldByName(name)->SetValue(value);
    if (!wasEditing)
        m_dataSet->Post();
}
