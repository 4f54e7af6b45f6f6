/*
 * Runs a modal dialog for composing an e-mail: Execute fills the fields, shows the form and copies
 * them back only after OK. Ok stands between, writing the cleaned address lists into the edits
 * before it closes the form, so the recipients Execute reads have already passed the check.
 * Whether the sender edit is enabled serves as the record that it may be changed: Modify turns it
 * on, and Ok and Execute test it.
 */
#include "UfrmChooseEMail.h"

#include "ClientCommon/UdmSecurity.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

TfrmChooseEMail::TfrmChooseEMail(QWidget* AParent) : TfrmBaseFormClass(AParent)
{
    setObjectName(QStringLiteral("frmChooseEMail"));
    SetCaption(QStringLiteral("EMail"));
    setMinimumSize(354, 423);
    edtFrom = new QLineEdit(this);
    edtFrom->setObjectName(QStringLiteral("edtFrom"));
    edtFrom->setEnabled(false);
    btnModify = new QPushButton(QStringLiteral("&Modify"), this);
    btnModify->setObjectName(QStringLiteral("btnModify"));
    connect(btnModify, &QPushButton::clicked, this, [this] {
        // Changing the sender is a secured step that always asks for the password.
        TdmSecurity* security = GetSecurity();
        // Without a security module or a granted check the sender stays locked.
        if (!security
            || !security->CheckSecurityItem(QStringLiteral("frmChooseEMail.btnModify"), QString(),
                                            QStringLiteral("Modify From Address"), QStringLiteral("EMail/Modify"),
                                            QString(), QString(), true, false, false, QStringLiteral("EMail"),
                                            QStringLiteral("&Modify")))
            return;
        // Unlocking happens once per dialog; nothing here locks the sender again.
        btnModify->setEnabled(false);
        edtFrom->setEnabled(true);
    });
    edtTo = new QLineEdit(this);
    edtTo->setObjectName(QStringLiteral("edtTo"));
    edtSubject = new QLineEdit(this);
    edtSubject->setObjectName(QStringLiteral("edtSubject"));
    memBody = new QPlainTextEdit(this);
    memBody->setObjectName(QStringLiteral("memBody"));
    chkStoreAddress = new QCheckBox(QStringLiteral("Store new address for this Client"), this);
    chkStoreAddress->setObjectName(QStringLiteral("chkStoreAddress"));
    chkBccRentalCompany = new QCheckBox(QStringLiteral("Bcc Rental Company "), this);
    chkBccRentalCompany->setObjectName(QStringLiteral("chkBccRentalCompany"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, &TfrmChooseEMail::Ok);
    connect(cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto* from = new QHBoxLayout;
    from->addWidget(edtFrom, 1);
    from->addWidget(btnModify);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("From Address"), from);
    form->addRow(QStringLiteral("To Address"), edtTo);
    form->addRow(QStringLiteral("Subject"), edtSubject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(memBody, 1);
    layout->addWidget(chkStoreAddress);
    layout->addWidget(chkBccRentalCompany);
    layout->addLayout(buttons);
}

// ACleaned is written only on success, so a failure leaves the caller's string unchanged. Only a
// comma separates: a semicolon between two addresses stays inside one entry, which then fails.
bool TfrmChooseEMail::CheckAddressList(const QString& AText, QString& ACleaned)
{
    // Upper-case letters and long top-level labels are valid in addresses and pass.
    static const QRegularExpression address(
        QStringLiteral("^[_a-zA-Z0-9-]+(\\.[_a-zA-Z0-9-]+)*@[a-zA-Z0-9-]+(\\.[a-zA-Z0-9-]+)*(\\.[a-zA-Z]{2,})$"));
    // Spaces go first, so "one, ,two" becomes "one,,two"; the empty entry is skipped and two
    // entries are left. Text of only commas and spaces gives no entry and fails.
    QString text = AText;
    text.remove(u' ');
    QStringList entries = text.split(u',', Qt::SkipEmptyParts);
    if (entries.isEmpty())
        return false; // no address is no address list
    for (QString& entry : entries) {
        entry.remove(u' ');
        // Dots may part the name before the @ but not double up, so a name like "a..b" fails; the
        // last label must consist of letters.
        if (!address.match(entry).hasMatch())
            return false;
    }
    ACleaned = entries.join(u',');
    return true;
}

void TfrmChooseEMail::Fill(const QString& AFromAddress, const QString& AToAddress, const QString& ASubject,
                           const QString& ABody, bool ABccRentalCompany, bool ACanStore, bool ASubjectEnabled,
                           bool ABodyEnabled)
{
    edtFrom->setText(AFromAddress);
    edtTo->setText(AToAddress);
    edtSubject->setText(ASubject);
    memBody->setPlainText(ABody);
    edtSubject->setEnabled(ASubjectEnabled);
    memBody->setEnabled(ABodyEnabled);
    chkStoreAddress->setEnabled(ACanStore);
    // Storing is preselected just when no address was given. Without permission to store, the box
    // is both disabled and clear, so Execute then reports false for it.
    chkStoreAddress->setChecked(ACanStore && AToAddress.isEmpty());
    chkBccRentalCompany->setChecked(ABccRentalCompany);
    // The cursor starts in the recipient field while that is still to be entered, otherwise in the
    // body.
    if (AToAddress.isEmpty())
        edtTo->setFocus();
    else
        memBody->setFocus();
}

void TfrmChooseEMail::Ok()
{
    QString cleaned;
    // A locked sender is left unchecked, since the user could not correct it; even an empty one
    // then lets OK go on.
    if (edtFrom->isEnabled()) {
        if (!CheckAddressList(edtFrom->text(), cleaned)) {
            ShowMessage(QStringLiteral("Invalid From Email Address"));
            return;
        }
        // The cleaned text stays in the edit even when the To list fails next and the dialog
        // remains open.
        edtFrom->setText(cleaned);
    }
    if (!CheckAddressList(edtTo->text(), cleaned)) {
        ShowMessage(QStringLiteral("Invalid To Email Address"));
        return;
    }
    edtTo->setText(cleaned);
    SetModalResult(mrOk);
}

bool TfrmChooseEMail::Execute(QString& AFromAddress, QString& AToAddress, bool& AStoreAddress, QString& ASubject,
                              QString& ABody, bool& ABccRentalCompany, bool ACanStore, bool ASubjectEnabled,
                              bool ABodyEnabled)
{
    TfrmChooseEMail form;
    form.Fill(AFromAddress, AToAddress, ASubject, ABody, ABccRentalCompany, ACanStore, ASubjectEnabled, ABodyEnabled);
    // Any result but OK leaves the arguments as the caller passed them.
    if (DialogPresenter().ShowModalForm(form) != mrOk)
        return false;
    if (form.edtFrom->isEnabled())
        AFromAddress = form.edtFrom->text();
    AToAddress = form.edtTo->text();
    AStoreAddress = form.chkStoreAddress->isChecked();
    ASubject = form.edtSubject->text();
    ABody = form.memBody->toPlainText();
    ABccRentalCompany = form.chkBccRentalCompany->isChecked();
    return true;
}
