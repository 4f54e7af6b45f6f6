/*
 * Edits the name in the current record of the set-up's shared qReferrer; the form itself makes no
 * call to move to a record or insert one, so the caller does that first. Save checks and stores
 * the name, and Cancel drops the pending edit.
 */
#include "UfrmReferrer.h"

#include "Source/controls/uQuorvelMessage.h"
#include "Source/setup/UdmSetup.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmReferrer::TfrmReferrer(TdmSetup* ASetup, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_setup(ASetup), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmReferrer"));
    SetCaption(QStringLiteral("Referrer"));
    m_source->SetDataSet(m_setup->qReferrer());
    // Typing in the edit puts the query in edit state, which CancelEdit tests for.
    m_source->SetAutoEdit(true);
    edtReferrerName = new TDBEdit(this);
    edtReferrerName->setObjectName(QStringLiteral("edtReferrerName"));
    edtReferrerName->SetCharCase(ecUpperCase);
    edtReferrerName->SetDataField(QStringLiteral("REFERRER_NAME"));
    edtReferrerName->SetDataSource(m_source.get());
    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnSave, &QPushButton::clicked, this, &TfrmReferrer::Save);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmReferrer::CancelEdit);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Referrer Name"), edtReferrerName);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

TfrmReferrer::~TfrmReferrer() = default;

void TfrmReferrer::Save()
{
    TMWClientQuery* referrers = m_setup->qReferrer();
    // Brings text still held in the edit into the record, so that the check below sees it.
    referrers->UpdateRecord();
    TField* name = referrers->Active() ? referrers->FindField(QStringLiteral("REFERRER_NAME")) : nullptr;
    // A closed query, a missing field and a name of spaces alone are all refused, and the window
    // stays open.
    if (!name || name->AsString().trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("Please enter the Referrer Name."));
        return;
    }
    m_setup->SaveReferrers();
    SetModalResult(mrOk);
}

void TfrmReferrer::CancelEdit()
{
    TMWClientQuery* referrers = m_setup->qReferrer();
    // With nothing being edited there is nothing to undo, and a closed query is left alone.
    if (referrers->Active() && (referrers->State() == dsEdit || referrers->State() == dsInsert))
        referrers->Cancel();
    SetModalResult(mrCancel);
}
