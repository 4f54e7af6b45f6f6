/*
 * Edits one contact of a TContact in place, with the controls bound to its dataset through a
 * single auto-editing data source. OK is a chain of checks that ends in posting the row, and each
 * failed check returns with the form still open and the typed values kept. Cancel reverts the row
 * instead. The contact object must outlive the form, which only borrows its dataset.
 */
#include "Source/organisation/UfrmContactDetails.h"

#include "Source/organisation/uContact.h"
#include "Source/organisation/uValidateEmail.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/Dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const QStringList& ContactTitles()
{
    static const QStringList titles{QStringLiteral("MR."), QStringLiteral("MRS."), QStringLiteral("MISS"),
                                    QStringLiteral("MS."), QStringLiteral("DR."),  QStringLiteral("REV.")};
    return titles;
}

TfrmContactDetails::TfrmContactDetails(TContact* AContact, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_contact(AContact), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmContactDetails"));
    SetCaption(QStringLiteral("Contact Details"));
    m_source->SetDataSet(AContact->GetDataset());
    m_source->SetAutoEdit(true);

    auto edit = [this](const char* AName, const char* AField, bool AMandatory) {
        auto* e = new TDBEdit(this);
        e->setObjectName(QString::fromLatin1(AName));
        e->SetDataSource(m_source.get());
        e->SetDataField(QString::fromLatin1(AField));
        // Yellow marks the editors created as mandatory: first name, last name and phone number.
        if (AMandatory)
            SetControlColor(e, clYellow);
        return e;
    };
    cbTitle = new TDBComboBox(this);
    cbTitle->setObjectName(QStringLiteral("cbTitle"));
    cbTitle->SetItems(ContactTitles());
    cbTitle->SetDataSource(m_source.get());
    cbTitle->SetDataField(QStringLiteral("PREFIX"));
    edtFirstName = edit("edtFirstName", "FIRST_NAME", true);
    edtLastName = edit("edtLastName", "LAST_NAME", true);
    edtJobTitle = edit("edtJobTitle", "JOB_TITLE", false);
    edtPhoneNo = edit("edtPhoneNo", "PHONE_NO", true);
    edtMobileNo = edit("edtMobileNo", "MOBILE_NO", false);
    edtEmailAddress = edit("edtEmailAddress", "EMAIL_ADDRESS", false);
    chkActive = new TDBCheckBox(this);
    chkActive->setObjectName(QStringLiteral("chkActive"));
    chkActive->setText(QStringLiteral("Active"));
    chkActive->SetDataSource(m_source.get());
    chkActive->SetDataField(QStringLiteral("CONTACT_ACTIVE"));

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // An exception, for example from posting the row, must not escape into Qt's event loop. It is
    // shown as a message, and as the modal result was not yet set the form stays open.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        try {
            OK();
        } catch (const Exception& e) {
            MessageDlg(e.Message(), mtError, {mbOK});
        }
    });
    connect(btnCancel, &QPushButton::clicked, this, &TfrmContactDetails::Cancel);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Title"), cbTitle);
    form->addRow(QStringLiteral("First Name"), edtFirstName);
    form->addRow(QStringLiteral("Last Name"), edtLastName);
    form->addRow(QStringLiteral("Job Title"), edtJobTitle);
    form->addRow(QStringLiteral("Phone No"), edtPhoneNo);
    form->addRow(QStringLiteral("Mobile No"), edtMobileNo);
    form->addRow(QStringLiteral("Email Address"), edtEmailAddress);
    form->addRow(QString(), chkActive);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

TfrmContactDetails::~TfrmContactDetails() = default;

// Runs in a fixed order: pending control text goes to the row, then the mandatory fields and the
// e-mail address are checked, and only then is the row posted. Closing comes last, so mrOk means
// that every check passed.
void TfrmContactDetails::OK()
{
    TDataSet* ds = m_source->DataSet();
    ds->UpdateRecord();
    if (!CheckMandatoryFields())
        return;
    // Caught here and not left to the button's handler, so a direct caller of OK also gets the
    // message and a plain return.
    try {
        TValidateEmail::Validate(edtEmailAddress->text());
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
        return;
    }
    // A row that was not changed is in neither state and has nothing to post.
    if (ds->State() == dsEdit || ds->State() == dsInsert)
        ds->Post();
    SetModalResult(mrOk);
}

// Closes with mrCancel whether or not there was a change to drop; the state test keeps Cancel off
// a row that is only being browsed.
void TfrmContactDetails::Cancel()
{
    TDataSet* ds = m_source->DataSet();
    if (ds->State() == dsEdit || ds->State() == dsInsert)
        ds->Cancel();
    SetModalResult(mrCancel);
}
