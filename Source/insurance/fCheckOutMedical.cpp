/*
 * Lists medical conditions in a read-only grid and lets the user pick one by OK or a double click.
 * The choice is not returned as a value: the caller reads it from the current row of the dataset
 * it supplied. That dataset must therefore outlive the window.
 */
#include "fCheckOutMedical.h"

#include "UdmInsuranceQuestions.h"

#include "memtable/DataSource.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCheckOutMedical::TfrmCheckOutMedical(TDataSet* AConditions, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmCheckOutMedical"));
    SetCaption(QStringLiteral("Medical Conditions"));
    m_source->SetDataSet(AConditions);
    grdConditions = new TDataGrid(this);
    grdConditions->setObjectName(QStringLiteral("grdConditions"));
    grdConditions->SetEditing(false);
    grdConditions->SetFilterRowVisible(false);
    grdConditions->AddColumn(QStringLiteral("CONDITION"), QStringLiteral("Condition"), 320);
    grdConditions->SetDataSource(m_source.get());
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    // The record number is ignored, since the dataset's current row carries the choice.
    connect(grdConditions, &TDataGrid::RecordDoubleClicked, this, [this](int) { SetModalResult(mrOk); });
    connect(cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdConditions, 1);
    layout->addLayout(buttons);
    resize(380, 360);
}

TfrmCheckOutMedical::~TfrmCheckOutMedical()
{
    // The dataset belongs to the opener, so the source lets go of it before being destroyed.
    m_source->SetDataSet(nullptr);
}

TfrmCheckOutMedical* TfrmCheckOutMedical::CreateWithQuestions(TdmInsuranceQuestions* AQuestions)
{
    // The form is created without a parent, so the caller has to delete it.
    return new TfrmCheckOutMedical(AQuestions->qMedical());
}
