#pragma once

class TDataGrid;
class TDataSet;
class TDataSource;

// Shows an item's display table of attachments in the documents grid: one column per field,
// check boxes for small integers.
class TFileAttachmentsUIHelper
{
public:
    TFileAttachmentsUIHelper(TDataGrid* AGrid, TDataSource* ASource) : m_grid(AGrid), m_source(ASource) {}

    void BindDisplayDataSet(TDataSet* ATable);

private:
    TDataGrid* m_grid;
    TDataSource* m_source;
};
