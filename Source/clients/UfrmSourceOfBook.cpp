/*
 * Edits the description in the current record of the set-up's shared qSource. OK only checks that
 * it is filled in, and Cancel only closes: storing or dropping the change is left to whoever
 * opened the form.
 */
#include "UfrmSourceOfBook.h"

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

TfrmSourceOfBook::TfrmSourceOfBook(TdmSetup* ASetup, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_setup(ASetup), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmSourceOfBook"));
    SetCaption(QStringLiteral("Source"));
    m_source->SetDataSet(m_setup->qSource());
    // Typing puts the query in edit state; neither button posts or cancels that edit here.
    m_source->SetAutoEdit(true);
    edtDescription = new TDBEdit(this);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    edtDescription->SetCharCase(ecUpperCase);
    edtDescription->SetDataField(QStringLiteral("Description"));
    edtDescription->SetDataSource(m_source.get());
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &TfrmSourceOfBook::Confirm);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Description"), edtDescription);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

TfrmSourceOfBook::~TfrmSourceOfBook() = default;

void TfrmSourceOfBook::Confirm()
{
    TMWClientQuery* sources = m_setup->qSource();
    // Moves text still held in the edit into the record; without it the check could read the old
    // description.
    sources->UpdateRecord();
    TField* description = sources->Active() ? sources->FindField(QStringLiteral("Description")) : nullptr;
    // Spaces alone count as empty, and a closed query or a missing field is refused the same way.
    if (!description || description->AsString().trimmed().isEmpty()) {
        TQuorvelMessage::MessageDlg(QStringLiteral("SOURCE DESCRIPTION is mandatory."), mtWarning, {mbOK});
        // Puts the user back in the field that needs filling; the form stays open.
        edtDescription->setFocus();
        return;
    }
    SetModalResult(mrOk);
}
