/*
 * Shows a cube in a read-only grid: the cube takes the source rows and a slice and fills a memory
 * table with the result, which the grid shows through a data source.
 */
#include "Source/reports/uPivotGridControl.h"

#include "Source/reports/UfrmExecuteQuery.h"
#include "memtable/DataSource.h"
#include "memtable/kbmMemTable.h"
#include "pivot/PivotCube.h"
#include "pivot/PivotSlice.h"
#include "ui/DataGrid.h"

#include <QVBoxLayout>

TfrxQVPivotGrid::TfrxQVPivotGrid(QWidget* AParent)
    : QWidget(AParent), m_cube(std::make_unique<TPivotCube>()), m_table(std::make_unique<TkbmMemTable>()),
      m_source(new TDataSource(nullptr)), m_grid(new TDataGrid(this))
{
    m_grid->setObjectName(QStringLiteral("PivotGrid"));
    m_grid->SetEditing(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

TfrxQVPivotGrid::~TfrxQVPivotGrid()
{
    // The source has no owner, so it is deleted here, after the grid has let go of it.
    m_grid->SetDataSource(nullptr);
    delete m_source;
}

QObject* TfrxQVPivotGrid::PivotGridObject() const
{
    return m_grid;
}

void TfrxQVPivotGrid::SetRows(TDataSet* ARows, const TPivotSlice& ASlice)
{
    m_cube->SetSource(ARows);
    SetSlice(ASlice);
}

void TfrxQVPivotGrid::SetSlice(const TPivotSlice& ASlice)
{
    m_cube->SetSlice(ASlice);
    // The cube has accepted the slice by now; the grid is detached while its columns and the table
    // behind them are rebuilt.
    m_grid->SetDataSource(nullptr);
    m_grid->ClearColumns();
    m_cube->Fill(*m_table, m_repeatMasters);
    m_source->SetDataSet(m_table.get());
    m_grid->SetDataSource(m_source);
    m_grid->CreateAllColumns();
    TfrmExecuteQuery::FitColumns(m_grid);
}

void TfrxQVPivotGrid::SetRepeatMasters(bool AOn)
{
    m_repeatMasters = AOn;
    SetSlice(m_cube->Slice());
}
