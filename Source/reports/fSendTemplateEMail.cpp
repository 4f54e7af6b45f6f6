/*
 * Shows a dialog that collects the sender, recipient, templates and extra text for an email; it
 * sends nothing itself. ShowSendTemplateEmail copies its arguments into the form, fills the
 * template boxes, and after OK copies the user's choices back through the same references. CheckOk
 * stands between the OK button and closing, so the dialog stays open while an address is invalid.
 * The TSendTemplateEmailDialog class offers the same function through a request object.
 */
#include "Source/reports/fSendTemplateEMail.h"

#include "Common/uQuorvelConfigManager.h"
#include "Common/uSharedConfig.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/reports/uTemplate.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

// Carries a template's ID and name as a QObject, so that a combo box entry can refer to it through
// a QVariant.
TTemplateHolder::TTemplateHolder(TComponent* AOwner, const QString& AID, const QString& AName)
    : TComponent(AOwner)
    , TemplateID(AID)
    , TemplateName(AName)
{}

TfrmSendTemplateEMail::TfrmSendTemplateEMail(QWidget* AParent)
    : TfrmQuorvelForm(AParent)
{
    setObjectName(QStringLiteral("frmSendTemplateEMail"));
    SetCaption(QStringLiteral("EMail"));
    setMinimumSize(420, 440);
    edtFromAddress = new QLineEdit(this);
    edtFromAddress->setObjectName(QStringLiteral("edtFromAddress"));
    // The enabled state of this box doubles as the mark that the sender was unlocked: CheckOk
    // validates it, and ShowSendTemplateEmail returns it, only when it is enabled.
    edtFromAddress->setEnabled(false);
    btnModifyFromAddress = new TQuorvelButton(this);
    btnModifyFromAddress->setObjectName(QStringLiteral("btnModifyFromAddress"));
    btnModifyFromAddress->setText(QStringLiteral("&Modify"));
    // Changing the sender always asks for the password.
    btnModifyFromAddress->SetForceSecurity(true);
    connect(btnModifyFromAddress, &TQuorvelButton::Click, this, [this] {
        edtFromAddress->setEnabled(true);
        btnModifyFromAddress->setEnabled(false);
    });
    edtToAddress = new QLineEdit(this);
    edtToAddress->setObjectName(QStringLiteral("edtToAddress"));
    chkStore = new QCheckBox(QStringLiteral("Store new address for this Client"), this);
    chkStore->setObjectName(QStringLiteral("chkStore"));
    chkBCCRentalCompany = new QCheckBox(QStringLiteral("Bcc Rental Company "), this);
    chkBCCRentalCompany->setObjectName(QStringLiteral("chkBCCRentalCompany"));
    chkBCCRentalCompany->setChecked(true);
    cmbEmailSubjectTemplate = new QComboBox(this);
    cmbEmailSubjectTemplate->setObjectName(QStringLiteral("cmbEmailSubjectTemplate"));
    cmbEmailBodyTemplate = new QComboBox(this);
    cmbEmailBodyTemplate->setObjectName(QStringLiteral("cmbEmailBodyTemplate"));
    mmoBody = new QPlainTextEdit(this);
    mmoBody->setObjectName(QStringLiteral("mmoBody"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // CheckOk reports a bad address by throwing, which skips SetModalResult and leaves the dialog
    // open with the user's input. Only this exception type is turned into a message here.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        try {
            CheckOk();
            SetModalResult(mrOk);
        } catch (const EfrmSendTemplateEMail& e) {
            MessageDlg(e.Message(), mtError, {mbOK});
        }
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto* from = new QHBoxLayout;
    from->addWidget(edtFromAddress, 1);
    from->addWidget(btnModifyFromAddress);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("From Address"), from);
    form->addRow(QStringLiteral("To Address"), edtToAddress);
    form->addRow(QString(), chkStore);
    form->addRow(QString(), chkBCCRentalCompany);
    form->addRow(QStringLiteral("Subject Template"), cmbEmailSubjectTemplate);
    form->addRow(QStringLiteral("Body Template"), cmbEmailBodyTemplate);
    form->addRow(new QLabel(QStringLiteral("Additional Body Text"), this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(mmoBody, 1);
    layout->addLayout(buttons);
}

// Brings a list of addresses into one form and tells whether each entry is valid. Semicolons
// become commas and spaces go, so "one; two" comes back as "one,two". The domain needs at least
// one dot and must end in a label of two or more letters.
bool TfrmSendTemplateEMail::CheckAddresses(QString& AText)
{
    // Addresses are compared without regard to case, and top-level labels may be long.
    static const QRegularExpression address(
        QStringLiteral("^[_a-z0-9-]+(\\.[_a-z0-9-]+)*@[a-z0-9-]+(\\.[a-z0-9-]+)*(\\.[a-z]{2,})$"),
        QRegularExpression::CaseInsensitiveOption);
    QString text = AText;
    text.replace(u';', u',');
    text.remove(u' ');
    // Empty text, or nothing but spaces, counts as valid, so a caller that requires an address has
    // to test for that itself.
    if (text.isEmpty()) {
        AText = text;
        return true;
    }
    QStringList entries = text.split(u',');
    bool ok = true;
    for (QString& entry : entries) {
        entry.remove(u' ');
        // Empty entries fail too: a trailing separator, as in "one;", leaves an empty second entry
        // and makes the whole list invalid. The first failure ends the loop.
        if (!address.match(entry).hasMatch()) {
            ok = false;
            break;
        }
    }
    AText = entries.join(u',');
    return ok;
}

// The first line, "Default", carries no holder, so GetChosenTemplateID gives '' for it. It is also
// what stays selected when the preselected ID is empty or not among the templates.
void TfrmSendTemplateEMail::FillTemplateCombo(QComboBox* ABox, const QList<TTemplateHolder*>& ATemplates,
                                              const QString& APreselected)
{
    ABox->clear();
    ABox->addItem(QStringLiteral("Default"));
    int selected = 0;
    for (TTemplateHolder* holder : ATemplates) {
        ABox->addItem(holder->TemplateName, QVariant::fromValue(static_cast<QObject*>(holder)));
        // The entry has just been added, so its index is the count minus one: for the third
        // template, after "Default", the count is 4 and the index 3.
        if (!APreselected.isEmpty() && holder->TemplateID == APreselected)
            selected = ABox->count() - 1;
    }
    ABox->setCurrentIndex(selected);
}

// Loads the templates of both identifiers at once and sorts them into the two boxes. The body
// identifier is tested first, so if both are the same, the templates go to the body box.
void TfrmSendTemplateEMail::FillTemplateCombos(const QString& ASubjectIdentifier, const QString& ABodyIdentifier,
                                               const QString& ASubjectKey, const QString& ABodyKey)
{
    std::unique_ptr<TTemplate> templates = TemplateManager()->NewTemplate();
    templates->LoadTemplatesByIdentifiers({ASubjectIdentifier, ABodyIdentifier});
    QList<TTemplateHolder*> subjects, bodies;
    for (templates->First(); !templates->Eof(); templates->Next()) {
        const QString identifier = templates->GetTemplateIdentifier();
        if (identifier != ASubjectIdentifier && identifier != ABodyIdentifier)
            continue;
        // The form keeps the holders because the combo boxes store only plain pointers to them.
        // They get no owner, so the unique_ptr alone deletes them, and their addresses stay the
        // same as the container grows.
        m_holders.push_back(
            std::make_unique<TTemplateHolder>(nullptr, templates->GetTemplateID(), templates->GetTemplateName()));
        (identifier == ABodyIdentifier ? bodies : subjects) << m_holders.back().get();
    }
    FillTemplateCombo(cmbEmailBodyTemplate, bodies, ABodyKey);
    FillTemplateCombo(cmbEmailSubjectTemplate, subjects, ASubjectKey);
}

// An entry without data gives a null pointer and therefore '', which callers receive when
// "Default" is chosen.
QString TfrmSendTemplateEMail::GetChosenTemplateID(QComboBox* ABox) const
{
    auto* holder = qobject_cast<TTemplateHolder*>(ABox->currentData().value<QObject*>());
    return holder ? holder->TemplateID : QString();
}

void TfrmSendTemplateEMail::CheckOk()
{
    // A sender that was never unlocked is not checked, so a preset value can't block the user, who
    // couldn't correct it.
    if (edtFromAddress->isEnabled()) {
        QString from = edtFromAddress->text();
        if (!CheckAddresses(from))
            throw EfrmSendTemplateEMail(QStringLiteral("Invalid From Email Address"));
        edtFromAddress->setText(from);
    }
    QString to = edtToAddress->text();
    if (!CheckAddresses(to))
        throw EfrmSendTemplateEMail(QStringLiteral("Invalid To Email Address"));
    // The cleaned list replaces the typed text only once it is valid; after an error the user
    // still sees the original input.
    edtToAddress->setText(to);
}

// The focus is chosen on showing and not in the constructor, because the recipient is filled in
// between the two. An empty recipient gets the cursor first, otherwise the body text does.
void TfrmSendTemplateEMail::showEvent(QShowEvent* AEvent)
{
    TfrmQuorvelForm::showEvent(AEvent);
    if (edtToAddress->text().isEmpty())
        edtToAddress->setFocus();
    else
        mmoBody->setFocus();
}

bool ShowSendTemplateEmail(QString& AFromAddress, QString& AToAddress, bool& AStoreAddress, QString& ABodyText,
                           bool& ABccRentalCompany, QString& ASubjectTemplateID, QString& ABodyTemplateID,
                           const QString& ASubjectTemplateIdentifier, const QString& ABodyTemplateIdentifier,
                           bool AStoreAllowed)
{
    TfrmSendTemplateEMail form;
    form.edtFromAddress->setText(AFromAddress);
    form.edtToAddress->setText(AToAddress);
    form.mmoBody->setPlainText(ABodyText);
    form.chkStore->setEnabled(AStoreAllowed);
    // Storing is suggested only when it is allowed and no recipient was known on entry. When it
    // isn't allowed, the box is both disabled and unticked, so the result is false.
    form.chkStore->setChecked(AStoreAllowed && AToAddress.isEmpty());
    form.chkBCCRentalCompany->setChecked(ABccRentalCompany);
    // Supplies the preselected templates when the caller passes no ID. An empty ID on entry can
    // therefore come back as the configured template's ID if the user leaves the box alone.
    const TSharedConfigGroup* shared = QuorvelConfigManager()->SharedConfigGroup();
    form.FillTemplateCombos(
        ASubjectTemplateIdentifier, ABodyTemplateIdentifier,
        ASubjectTemplateID.isEmpty() ? shared->GetGeneralBookingEmailSubjectTemplateID() : ASubjectTemplateID,
        ABodyTemplateID.isEmpty() ? shared->GetGeneralBookingEmailTemplateID() : ABodyTemplateID);
    // Leaves before any of the references is written, so after a cancel the caller's values are
    // unchanged.
    if (DialogPresenter().ShowModalForm(form) != mrOk)
        return false;
    // The sender is handed back only if it was unlocked; otherwise the caller's value stays as it
    // was.
    if (form.edtFromAddress->isEnabled())
        AFromAddress = form.edtFromAddress->text();
    AToAddress = form.edtToAddress->text();
    AStoreAddress = form.chkStore->isChecked();
    ABodyText = form.mmoBody->toPlainText();
    ABccRentalCompany = form.chkBCCRentalCompany->isChecked();
    ASubjectTemplateID = form.GetChosenTemplateID(form.cmbEmailSubjectTemplate);
    ABodyTemplateID = form.GetChosenTemplateID(form.cmbEmailBodyTemplate);
    return true;
}

// The instance is created on the first call and lives until the program ends, so callers must not
// delete it.
TSendTemplateEmailDialog* TSendTemplateEmailDialog::GetInstance()
{
    static TSendTemplateEmailDialog instance;
    return &instance;
}

// The request's fields are passed by reference and edited in place. The leading :: picks the free
// function; without it the name would mean this method.
bool TSendTemplateEmailDialog::ShowSendTemplateEmail(TRequest& ARequest)
{
    return ::ShowSendTemplateEmail(ARequest.Sender, ARequest.Recipient, ARequest.Store, ARequest.BodyText,
                                   ARequest.BlindCopy, ARequest.SubjectTemplate, ARequest.BodyTemplate,
                                   ARequest.SubjectType, ARequest.BodyType, ARequest.StoreEnabled);
}
