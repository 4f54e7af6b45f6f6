/*
 * Edits a maintenance job type and its schedule lines through data-aware controls. The caller
 * passes two data sets: the description, VAT box and notes work on the current record of one, the
 * grid and its New and Delete buttons on the other. The window owns only the data sources in
 * between, so both sets must outlive it. OK and Cancel just set the modal result; what becomes of
 * the edits is up to the caller.
 */
#include "UfrmJobView.h"

#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"
#include "vcl/Graphics.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmJobView::TfrmJobView(TDataSet* AJobTypes, TDataSet* ALines, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_lines(ALines),
      m_types(std::make_unique<TDataSource>()),
      m_lineSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmJobView"));
    SetCaption(QStringLiteral("Maintenance Job"));
    m_types->SetDataSet(AJobTypes);
    m_lineSource->SetDataSet(ALines);
    edtDescription = new TDBEdit(this);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    edtDescription->SetDataSource(m_types.get());
    edtDescription->SetDataField(QStringLiteral("Description"));
    edtDescription->SetCharCase(ecUpperCase);
    SetControlColor(edtDescription, clYellow);
    chkChargeVAT = new TDBCheckBox(this);
    chkChargeVAT->setObjectName(QStringLiteral("chkChargeVAT"));
    chkChargeVAT->setText(QStringLiteral("Charge VAT"));
    chkChargeVAT->SetDataSource(m_types.get());
    chkChargeVAT->SetDataField(QStringLiteral("VATable"));
    // The field holds numbers: a ticked box is written as -1 and a cleared one as 0.
    chkChargeVAT->SetValueChecked(-1);
    chkChargeVAT->SetValueUnchecked(0);
    memNotes = new TDBMemo(this);
    memNotes->setObjectName(QStringLiteral("memNotes"));
    memNotes->SetDataSource(m_types.get());
    memNotes->SetDataField(QStringLiteral("Notes"));
    grdSchedule = new TDataGrid(this);
    grdSchedule->setObjectName(QStringLiteral("grdSchedule"));
    grdSchedule->AddColumn(QStringLiteral("Description"), QStringLiteral("Description"));
    grdSchedule->SetDataSource(m_lineSource.get());
    btnNew = new QPushButton(QStringLiteral("New"), this);
    btnDelete = new QPushButton(QStringLiteral("Delete"), this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Description"), edtDescription);
    form->addRow(QString(), chkChargeVAT);
    form->addRow(QStringLiteral("Notes"), memNotes);
    auto* schedule = new QGroupBox(QStringLiteral("Job Schedule"), this);
    auto* scheduleLayout = new QVBoxLayout(schedule);
    auto* lineButtons = new QHBoxLayout;
    lineButtons->addWidget(btnNew);
    lineButtons->addWidget(btnDelete);
    lineButtons->addStretch();
    scheduleLayout->addLayout(lineButtons);
    scheduleLayout->addWidget(grdSchedule, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(schedule, 1);
    layout->addLayout(buttons);
    connect(btnNew, &QPushButton::clicked, this, [this] { AddLine(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteLine(); });
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // When the check fails, no modal result is set and the window stays open for correction.
        if (CheckMandatoryFields())
            SetModalResult(mrOk);
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

TfrmJobView::~TfrmJobView()
{
    // m_lineSource is a member and is destroyed before the base class deletes the grid, so the
    // grid lets go of it first.
    grdSchedule->SetDataSource(nullptr);
}

void TfrmJobView::AddLine()
{
    // Append opens a new record for the user to fill in and does not post it here. It needs an
    // open data set, hence the check.
    if (m_lines->Active())
        m_lines->Append();
}

void TfrmJobView::DeleteLine()
{
    // Deletes the current line without asking; an empty set has no line to delete.
    if (m_lines->Active() && !m_lines->IsEmpty())
        m_lines->Delete();
}
