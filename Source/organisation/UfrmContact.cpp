/*
 * Lets the user edit one booking contact through controls bound to the current row of the caller's
 * dataset. All four controls share one auto-editing TDataSource, so a change goes into the row
 * itself and not into a copy. OK posts the row and Cancel reverts it, and each then ends the modal
 * run with its own result. The caller has to place the dataset on the right row, or insert one,
 * before the form is shown.
 */
#include "Source/organisation/UfrmContact.h"

#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "ui/DBCtrls.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmContact::TfrmContact(TDataSet* AContacts, QWidget* AOwner)
    : TfrmQuorvelForm(AOwner), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmContact"));
    SetCaption(QStringLiteral("Contact"));
    m_source->SetDataSet(AContacts);
    m_source->SetAutoEdit(true);
    auto edit = [this](const char* AName, const char* AField) {
        auto* e = new TDBEdit(this);
        e->setObjectName(QString::fromLatin1(AName));
        e->SetDataSource(m_source.get());
        e->SetDataField(QString::fromLatin1(AField));
        return e;
    };
    edtName = edit("edtName", "CONTACT_NAME");
    edtEmail = edit("edtEmail", "CONTACT_EMAIL");
    edtPhoneNo = edit("edtPhoneNo", "CONTACT_PHONE");
    chkCompanionContact = new TDBCheckBox(this);
    chkCompanionContact->setObjectName(QStringLiteral("chkCompanionContact"));
    chkCompanionContact->setText(QStringLiteral("Companion Contact"));
    chkCompanionContact->setToolTip(QStringLiteral("Will get emailed companion jobs"));
    chkCompanionContact->SetDataSource(m_source.get());
    chkCompanionContact->SetDataField(QStringLiteral("COMPANION_CONTACT"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, [this] {
        TDataSet* ds = m_source->DataSet();
        // Takes over text still held in a bound control before the state is tested, so that the
        // last edit is part of the post.
        ds->UpdateRecord();
        // Post needs a row in edit or insert state; an untouched row is skipped and the form still
        // closes with mrOk.
        if (ds->State() == dsEdit || ds->State() == dsInsert)
            ds->Post();
        SetModalResult(mrOk);
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        TDataSet* ds = m_source->DataSet();
        // For an edited row this restores the old values, for an inserted one it drops the row.
        if (ds->State() == dsEdit || ds->State() == dsInsert)
            ds->Cancel();
        SetModalResult(mrCancel);
    });
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), edtName);
    form->addRow(QStringLiteral("Email"), edtEmail);
    form->addRow(QStringLiteral("Phone No"), edtPhoneNo);
    form->addRow(QString(), chkCompanionContact);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

// Defaulted here because the unique_ptr needs the complete TDataSource, which the header only
// declares.
TfrmContact::~TfrmContact() = default;

int EditContact(TDataSet* AContacts)
{
    TfrmContact form(AContacts);
    return form.ShowModal();
}
