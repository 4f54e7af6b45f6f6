#pragma once

#include "ui/Forms.h"

class QPushButton;
class TDataGrid;
class TDataSource;
class TkbmMemTable;

// The rows of a user query ("Execute Query"): a grid of the result table's fields, exported to
// a spreadsheet or to a CSV file the user chooses.
class TfrmExecuteQuery : public TForm
{
    Q_OBJECT
public:
    explicit TfrmExecuteQuery(QWidget* AParent = nullptr);
    ~TfrmExecuteQuery() override;

    // Binds the table, makes one column per field and shows the window modally.
    static void ShowResults(TkbmMemTable* ATable);
    void Bind(TkbmMemTable* ATable);
    void ExportToExcel();
    void ExportToCsv();
    // Each column as wide as its caption and the texts of its first rows.
    static void FitColumns(TDataGrid* AGrid);

    TDataGrid* grdResults;
    QPushButton* btnExcel;
    QPushButton* btnCsv;
    QPushButton* btnDone;

private:
    TDataSource* m_source;
};
