/*
 * Shows the periods in a read-only grid and adds new ones through the edit window, which works on
 * the same dataset. New appends a row, lets the edit window fill it in and discards it unless that
 * window reports OK. Both windows share one current record, so the append has to come before the
 * edit window opens.
 */
#include "AccountingInterface/fAccountingPeriods.h"

#include "AccountingInterface/fAccountingPeriodEdit.h"
#include "AccountingInterface/uAccountingPeriod.h"
#include "Common/uQuorvelDataLayer.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/ShowingErrors.h"

#include <QAction>
#include <QVBoxLayout>

TfrmAccountingPeriods::TfrmAccountingPeriods(TAccountingPeriod* APeriods, QWidget* AOwner)
    : TfrmToolBarForm(AOwner), m_periods(APeriods), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmAccountingPeriods"));
    SetCaption(QStringLiteral("Accounting Periods"));
    actNew = new QAction(QStringLiteral("New"), this);
    actNew->setObjectName(QStringLiteral("actNew"));
    acSave = new QAction(QStringLiteral("     Save     "), this);
    acSave->setObjectName(QStringLiteral("acSave"));
    acCancel = new QAction(QStringLiteral("Cancel"), this);
    acCancel->setObjectName(QStringLiteral("acCancel"));
    for (QAction* action : {actNew, acSave, acCancel})
        ToolBar1->AddToolButton(action);

    grdPeriods = new TDataGrid(this);
    grdPeriods->setObjectName(QStringLiteral("grdPeriods"));
    Grid = grdPeriods;
    grdPeriods->AddColumn(QStringLiteral("ACCOUNTING_PERIOD_NAME"), QStringLiteral("Period Name"), 160);
    grdPeriods->AddColumn(QStringLiteral("ACCOUNTING_PERIOD_STARTS"), QStringLiteral("Period Starts"), 140);
    for (int i = 0; i < grdPeriods->ColumnCount(); ++i)
        grdPeriods->Column(i)->SetReadOnly(true);
    // A missing dataset or field is tolerated and just leaves the default format. With the format
    // set, a period starting on 1 April 2024 shows as 01/04/2024.
    TDataSet* ds = m_periods->GetDataset();
    if (TField* starts = ds ? ds->FindField(QStringLiteral("ACCOUNTING_PERIOD_STARTS")) : nullptr)
        starts->SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    m_source->SetDataSet(ds);
    grdPeriods->SetDataSource(m_source.get());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 60, 9, 9);
    layout->addWidget(grdPeriods);
    resize(380, 420);
    connect(actNew, &QAction::triggered, this, ShowingErrors([this] { actNewExecute(); }));
    connect(acSave, &QAction::triggered, this, ShowingErrors([this] { acSaveExecute(); }));
    connect(acCancel, &QAction::triggered, this, [this] { acCancelExecute(); });
}

TfrmAccountingPeriods::~TfrmAccountingPeriods()
{
    // The grid outlives m_source, since the base deletes it later, so the link is cut here.
    grdPeriods->SetDataSource(nullptr);
}

void TfrmAccountingPeriods::actNewExecute()
{
    m_periods->Append();
    TfrmAccountingPeriodEdit edit(m_periods, this);
    // On OK the edit window has already posted and stored the row. After its own Cancel the edit
    // is over, so the state test below keeps it from being cancelled twice.
    if (DialogPresenter().ShowModalForm(edit) != mrOk) {
        // Closed without Save or Cancel: the appended row is dropped all the same.
        TDataSet* ds = m_periods->GetDataset();
        if (ds && (ds->State() == dsInsert || ds->State() == dsEdit))
            m_periods->Cancel();
    }
}

void TfrmAccountingPeriods::acSaveExecute()
{
    // Both storing steps come before the modal result, so an exception leaves the list open and
    // goes to ShowingErrors on the action.
    QuorvelDataLayer()->ResolveDatasets({m_periods->GetDataset()});
    m_periods->Save(true);
    SetModalResult(mrOk);
}

void TfrmAccountingPeriods::acCancelExecute()
{
    m_periods->Cancel();
    SetModalResult(mrCancel);
}

void ShowAccountingPeriods()
{
    // The periods object is declared before the form and so outlives it, which the form's raw
    // pointer needs.
    std::unique_ptr<TAccountingPeriod> periods = AccountingPeriodManager()->NewAccountingPeriod();
    periods->LoadAll();
    TfrmAccountingPeriods form(periods.get());
    DialogPresenter().ShowModalForm(form);
}
