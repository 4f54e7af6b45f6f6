/*
 * Shows a table's rows in a read-only grid inside a modal window and exports them to a spreadsheet
 * or a CSV file. ShowResults creates the form, and Bind connects the table to the grid through the
 * form's own data source, makes the columns and has FitColumns size them. Both exports work from
 * the grid, so a table must be bound before they have rows to write.
 */
#include "Source/reports/UfrmExecuteQuery.h"

#include "Source/uimanagers/uQuorvelUIHelper.h"
#include "memtable/DataSource.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/ShowingErrors.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>

TfrmExecuteQuery::TfrmExecuteQuery(QWidget* AParent) : TForm(AParent), m_source(new TDataSource(nullptr))
{
    setObjectName(QStringLiteral("frmExecuteQuery"));
    SetCaption(QStringLiteral("Execute Query"));
    resize(900, 560);
    grdResults = new TDataGrid(this);
    grdResults->setObjectName(QStringLiteral("grdResults"));
    grdResults->SetEditing(false);
    btnExcel = new QPushButton(QStringLiteral("Export To Excel"), this);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    btnCsv = new QPushButton(QStringLiteral("Export to CSV"), this);
    btnCsv->setObjectName(QStringLiteral("btnCsv"));
    btnDone = new QPushButton(QStringLiteral("Done"), this);
    btnDone->setObjectName(QStringLiteral("btnDone"));
    SetModalResultOnClick(btnDone, mrOk);
    connect(btnExcel, &QPushButton::clicked, this, ShowingErrors([this] { ExportToExcel(); }));
    connect(btnCsv, &QPushButton::clicked, this, ShowingErrors([this] { ExportToCsv(); }));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnExcel);
    buttons->addWidget(btnCsv);
    buttons->addStretch();
    buttons->addWidget(btnDone);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdResults, 1);
    layout->addLayout(buttons);
}

TfrmExecuteQuery::~TfrmExecuteQuery()
{
    // The grid is a child widget and outlives this body, so it must let go of the source before
    // that is deleted. The source was made with a null argument and is deleted here by hand.
    grdResults->SetDataSource(nullptr);
    delete m_source;
}

void TfrmExecuteQuery::Bind(TkbmMemTable* ATable)
{
    // Detached first, so the grid never sees the new table through the old columns. This also lets
    // Bind be called again with another table.
    grdResults->SetDataSource(nullptr);
    grdResults->ClearColumns();
    m_source->SetDataSet(ATable);
    grdResults->SetDataSource(m_source);
    grdResults->CreateAllColumns();
    FitColumns(grdResults);
}

void TfrmExecuteQuery::FitColumns(TDataGrid* AGrid)
{
    // Bounds the measuring on large results: of 1000 rows the first 200 count, and a longer text
    // further down does not widen its column.
    constexpr int SampledRows = 200;
    constexpr int Padding = 16;
    // The rows now, not at the next turn of the event loop: they are measured.
    AGrid->Rebuild();
    const QFontMetrics metrics(AGrid->View()->font());
    TDataSet* rows = AGrid->DataSource() ? AGrid->DataSource()->DataSet() : nullptr;
    // Without a source, a data set or an open table the count is 0, and the captions alone set the
    // widths.
    const int count = rows && rows->Active() ? qMin(rows->RecordCount(), SampledRows) : 0;
    for (int c = 0; c < AGrid->ColumnCount(); ++c) {
        TGridColumn* column = AGrid->Column(c);
        int width = metrics.horizontalAdvance(column->Caption());
        for (int r = 0; r < count; ++r)
            width = qMax(width, metrics.horizontalAdvance(AGrid->CellText(r, column)));
        // With a caption of 60 pixels and a widest sampled text of 90, the column becomes 106
        // wide.
        column->SetWidth(width + Padding);
    }
}

void TfrmExecuteQuery::ShowResults(TkbmMemTable* ATable)
{
    TfrmExecuteQuery form;
    // The form does not delete the table, which must stay alive until the modal call returns.
    form.Bind(ATable);
    DialogPresenter().ShowModalForm(form);
}

void TfrmExecuteQuery::ExportToExcel()
{
    // A spreadsheet in the user's export folder (the program's own may not be writable).
    TQuorvelUIHelper::ExportGridToExcel(grdResults, QStringLiteral("AdhocQuery"), true, true);
}

void TfrmExecuteQuery::ExportToCsv()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) {
        ShowMessage(QStringLiteral("Could not get Personal folder."));
        return;
    }
    TFileDialogRequest request;
    request.Save = true;
    request.Filter = QStringLiteral("csv files (*.csv)|*.csv");
    request.DefaultExt = QStringLiteral("csv");
    request.InitialDir = documents;
    // An empty name ends the export with no file written and no message.
    const QString fileName = PromptForFileName(request);
    if (fileName.isEmpty())
        return;
    grdResults->ExportToCsv(fileName, true);
    ShowMessage(QStringLiteral("File saved in ") + fileName);
}
