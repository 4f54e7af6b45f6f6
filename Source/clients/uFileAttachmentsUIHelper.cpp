/*
 * Binds a table to the grid and rebuilds the grid's columns from its fields; a null or closed
 * table leaves the grid without columns.
 */
#include "uFileAttachmentsUIHelper.h"

#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "ui/DataGrid.h"

void TFileAttachmentsUIHelper::BindDisplayDataSet(TDataSet* ATable)
{
    m_source->SetDataSet(ATable);
    m_grid->SetDataSource(m_source);
    m_grid->ClearSummaries();
    m_grid->ClearColumns();
    if (!ATable || !ATable->Active())
        return;
    for (int i = 0; i < ATable->Fields().Count(); ++i) {
        TField* field = ATable->Fields()[i];
        TGridColumn* column;
        if (field->DataType() == ftSmallint) {
            column = m_grid->AddColumn(field->FieldName(), field->FieldName(), 100, field->Visible());
            column->SetKind(gckCheckBox);
        } else {
            // Hidden fields get a column too, merely not shown, so their values remain part of the
            // grid.
            column = m_grid->AddColumn(field->FieldName(), field->DisplayLabel(), 200, field->Visible());
        }
    }
}
