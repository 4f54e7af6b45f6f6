/*
 * Edits the current record of the caller's period dataset through two data-bound controls. Save
 * moves the typed text into the record, posts it, stores it and then closes; Cancel drops the
 * pending edit and closes. The caller puts the dataset on the wanted record beforehand and keeps
 * the periods object alive for as long as the window.
 */
#include "AccountingInterface/fAccountingPeriodEdit.h"

#include "AccountingInterface/uAccountingPeriod.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "ui/Bars.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/FieldDataLink.h"
#include "ui/ShowingErrors.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QWidget>

TfrmAccountingPeriodEdit::TfrmAccountingPeriodEdit(TAccountingPeriod* APeriods, QWidget* AOwner)
    : TfrmToolBarForm(AOwner), m_periods(APeriods), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmAccountingPeriodEdit"));
    SetCaption(QStringLiteral("Accounting Period Edit"));
    actSave = new QAction(QStringLiteral("     Save     "), this);
    actSave->setObjectName(QStringLiteral("actSave"));
    acCancel = new QAction(QStringLiteral("Cancel"), this);
    acCancel->setObjectName(QStringLiteral("acCancel"));
    ToolBar1->AddToolButton(actSave);
    ToolBar1->AddToolButton(acCancel);

    m_source->SetDataSet(m_periods->GetDataset());
    edtPeriodName = new TDBEdit(this);
    edtPeriodName->setObjectName(QStringLiteral("edtPeriodName"));
    // The column's width.
    edtPeriodName->setMaxLength(20);
    edtPeriodName->SetDataField(QStringLiteral("ACCOUNTING_PERIOD_NAME"));
    edtPeriodName->SetDataSource(m_source.get());
    edtStartsDate = new TDBDateTimeEdit(this, dtkDate);
    edtStartsDate->setObjectName(QStringLiteral("edtStartsDate"));
    edtStartsDate->SetFillOnExit(false);
    edtStartsDate->SetDataField(QStringLiteral("ACCOUNTING_PERIOD_STARTS"));
    edtStartsDate->SetDataSource(m_source.get());

    auto* body = new QWidget(this);
    auto* form = new QFormLayout(body);
    form->addRow(QStringLiteral("Period Name"), edtPeriodName);
    form->addRow(QStringLiteral("Starts Date"), edtStartsDate);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(9, 60, 9, 9);
    layout->addWidget(body);
    resize(360, 160);
    // Saving can throw, so the handler is wrapped in ShowingErrors; the window then stays open
    // because the modal result is set last.
    connect(actSave, &QAction::triggered, this, ShowingErrors([this] { actSaveExecute(); }));
    connect(acCancel, &QAction::triggered, this, [this] { acCancelExecute(); });
}

TfrmAccountingPeriodEdit::~TfrmAccountingPeriodEdit()
{
    // Both controls are deleted by the base after m_source has gone, so they let go of it first.
    edtPeriodName->SetDataSource(nullptr);
    edtStartsDate->SetDataSource(nullptr);
}

// Text typed last may still be in the control alone when the action fires, and a post without it
// would store the old value.
void TfrmAccountingPeriodEdit::actSaveExecute()
{
    // The edits write what was typed first.
    edtPeriodName->DataLink()->UpdateRecord();
    edtStartsDate->DataLink()->UpdateRecord();
    TDataSet* ds = m_periods->GetDataset();
    // Posting needs a pending edit or insert. With neither, the post is skipped but the save still
    // runs.
    if (ds->State() == dsInsert || ds->State() == dsEdit)
        m_periods->Post();
    m_periods->Save(true);
    SetModalResult(mrOk);
}

void TfrmAccountingPeriodEdit::acCancelExecute()
{
    m_periods->Cancel();
    SetModalResult(mrCancel);
}
