/*
 * Lets one card row of the payments module be viewed and edited through plain widgets that are not
 * bound to the row. The constructor copies the row and the deciphered number and notes to the
 * screen. WriteFields copies the card type, issue number, name and address back, and it runs
 * before the module is asked to check or look up anything. The number and notes stay out of the
 * row here: the caller fetches them with ClearTexts. OK closes the dialog once the checks in
 * btnOKExecute pass, and posting the row is left to the caller.
 */
#include "Source/billing/UfrmViewCreditCard.h"

#include "Common/uPaymentsSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/billing/UdmPayments.h"
#include "Source/billing/fraCreditCardDates.h"
#include "Source/billing/uBillingDialogs.h"
#include "memtable/FieldAccess.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/ControlColor.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The notes box has no length limit of its own, so ClearTexts cuts the text to this many
// characters and drops the rest.
constexpr int NotesLength = 50;

// Makes a line edit that turns typing into capitals. The handler hangs on textEdited, which Qt
// sends for user input but not for setText, so its own setText does not call it again, and text
// loaded from the row keeps its stored case until someone types.
QLineEdit* UpperEdit(QWidget* AParent, const char* AName, int AMaxLength)
{
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->setMaxLength(AMaxLength);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& AText) {
        // setText moves the cursor to the end, so its place is put back. Inserting "i" after "SM"
        // in "SMTH" leaves the cursor at 3, not at 5.
        const int at = edit->cursorPosition();
        edit->setText(AText.toUpper());
        edit->setCursorPosition(at);
    });
    return edit;
}

// Also makes the label visible, because the callers hide it while there is nothing to judge.
void ShowValidity(QLabel* ALabel, bool AValid)
{
    ALabel->setText(AValid ? QStringLiteral("Valid") : QStringLiteral("Invalid"));
    ALabel->setStyleSheet(AValid ? QStringLiteral("color: black;") : QStringLiteral("color: red;"));
    ALabel->setVisible(true);
}

TPaymentSettingsConfigGroup* Settings()
{
    return QuorvelConfigManager()->PaymentSettingsConfigGroup();
}

} // namespace

TfrmViewCreditCard::TfrmViewCreditCard(TdmPayments* AModule, bool ANewCard, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_module(AModule), m_cards(AModule->CreditCards())
{
    setObjectName(QStringLiteral("frmViewCreditCard"));
    SetCaption(QStringLiteral("Credit Card Details"));
    resize(520, 520);
    dbCardType = new QComboBox(this);
    dbCardType->setObjectName(QStringLiteral("dbCardType"));
    dbCardType->addItems(m_module->FillCardTypes());
    edCardNumber = new QLineEdit(this);
    edCardNumber->setObjectName(QStringLiteral("edCardNumber"));
    edCardNumber->setMaxLength(30);
    lblNumberValid = new QLabel(this);
    lblNumberValid->setObjectName(QStringLiteral("lblNumberValid"));
    lblNumberValid->setVisible(false);
    fraStartDate = new TframeCreditCardDates(this);
    fraStartDate->setObjectName(QStringLiteral("fraStartDate"));
    fraStartDate->SetField(m_cards, QStringLiteral("START_DATE"));
    fraStartDate->SetMode(1);
    fraExpiryDate = new TframeCreditCardDates(this);
    fraExpiryDate->setObjectName(QStringLiteral("fraExpiryDate"));
    fraExpiryDate->SetField(m_cards, QStringLiteral("EXPIRY_DATE"));
    fraExpiryDate->SetMode(2);
    // An alias for the label inside the expiry frame, which owns it. ShowExpiryValidity writes its
    // verdict there.
    lblExpiryValid = fraExpiryDate->lblDateValid;
    edIssueNo = UpperEdit(this, "edIssueNo", 2);
    mmNotes = new QPlainTextEdit(this);
    mmNotes->setObjectName(QStringLiteral("mmNotes"));
    mmNotes->setMaximumHeight(48);
    edNameOnCard = UpperEdit(this, "edNameOnCard", 30);
    edAddress1 = UpperEdit(this, "edAddress1", 50);
    edAddress2 = UpperEdit(this, "edAddress2", 50);
    edTown = UpperEdit(this, "edTown", 50);
    edCounty = UpperEdit(this, "edCounty", 31);
    edPostcode = UpperEdit(this, "edPostcode", 31);
    pbPostCode = new QPushButton(QStringLiteral("Find"), this);
    pbPostCode->setObjectName(QStringLiteral("pbPostCode"));
    pbPostCode->setVisible(TdmPayments::CanLookupPostcodes());
    pbValidateCard = new QPushButton(QStringLiteral("Validate Card"), this);
    pbValidateCard->setObjectName(QStringLiteral("pbValidateCard"));
    lblValidation = new QLabel(this);
    lblValidation->setObjectName(QStringLiteral("lblValidation"));

    auto* card = new QFormLayout;
    card->addRow(QStringLiteral("Card Type"), dbCardType);
    auto* number = new QHBoxLayout;
    number->addWidget(edCardNumber, 1);
    number->addWidget(lblNumberValid);
    card->addRow(QStringLiteral("Card Number"), number);
    card->addRow(QStringLiteral("Start Date"), fraStartDate);
    card->addRow(QStringLiteral("Expiry Date"), fraExpiryDate);
    card->addRow(QStringLiteral("Issue No"), edIssueNo);
    card->addRow(QStringLiteral("Notes"), mmNotes);
    grpBillingAddress = new QGroupBox(QStringLiteral("Billing Address"), this);
    grpBillingAddress->setObjectName(QStringLiteral("grpBillingAddress"));
    auto* address = new QFormLayout(grpBillingAddress);
    address->addRow(QStringLiteral("Name on Card"), edNameOnCard);
    address->addRow(QStringLiteral("Address 1"), edAddress1);
    address->addRow(QStringLiteral("Address 2"), edAddress2);
    address->addRow(QStringLiteral("Town"), edTown);
    address->addRow(QStringLiteral("County"), edCounty);
    auto* postcode = new QHBoxLayout;
    postcode->addWidget(edPostcode, 1);
    postcode->addWidget(pbPostCode);
    address->addRow(QStringLiteral("Postcode"), postcode);
    auto* validate = new QHBoxLayout;
    validate->addWidget(pbValidateCard);
    validate->addWidget(lblValidation, 1);
    QHBoxLayout* buttons = DialogButtonRow(this, btnOK, "btnOK", QStringLiteral("      OK      "), btnCancel,
                                           "btnCancel", QStringLiteral("Cancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(card);
    layout->addWidget(grpBillingAddress);
    layout->addLayout(validate);
    layout->addLayout(buttons);

    // Load the row.
    dbCardType->setCurrentIndex(dbCardType->findText(FieldText(m_cards, "CARD_TYPE")));
    // A stored type that is not in the module's list is added to it. With no entry selected the
    // current text would be empty, and WriteFields would overwrite the stored type with that.
    if (dbCardType->currentIndex() < 0 && !FieldText(m_cards, "CARD_TYPE").isEmpty()) {
        dbCardType->addItem(FieldText(m_cards, "CARD_TYPE"));
        dbCardType->setCurrentIndex(dbCardType->count() - 1);
    }
    // Only the card open here is deciphered, and only for as long as the dialog lives.
    m_clearNumber = m_module->DecipherCurrentCardText(QStringLiteral("CARD_NUMBER"));
    edCardNumber->setText(m_clearNumber);
    mmNotes->setPlainText(m_module->DecipherCurrentCardText(QStringLiteral("security_code")));
    edIssueNo->setText(FieldText(m_cards, "ISSUE_NUMBER"));
    edNameOnCard->setText(FieldText(m_cards, "NAME_ON_CARD"));
    edAddress1->setText(FieldText(m_cards, "billing_address1"));
    edAddress2->setText(FieldText(m_cards, "billing_address2"));
    edTown->setText(FieldText(m_cards, "billing_town"));
    edCounty->setText(FieldText(m_cards, "billing_county"));
    edPostcode->setText(FieldText(m_cards, "billing_postcode"));
    fraStartDate->LoadFromField();
    fraExpiryDate->LoadFromField();

    if (Settings()->GetCreditCardNoteMandatorySettingName())
        SetControlColor(mmNotes, clYellow);
    // Stored numbers show masked only.
    if (Settings()->GetOCD() && !ANewCard) {
        // From here on read-only also means that the box holds the masked text. Code that needs
        // the real number tests isReadOnly and takes m_clearNumber instead.
        edCardNumber->setText(FieldText(m_cards, "ENCRYPTED_DISPLAY"));
        edCardNumber->setReadOnly(true);
    }
    // In this mode the inputs are disabled and OK closes the dialog without checking or writing
    // the fields.
    m_viewOnly = Settings()->GetPaymentUseWEXPayments();
    if (m_viewOnly) {
        grpBillingAddress->setEnabled(false);
        for (QWidget* w : std::initializer_list<QWidget*>{dbCardType, edCardNumber, fraStartDate, fraExpiryDate,
                                                          edIssueNo, mmNotes, pbValidateCard})
            w->setEnabled(false);
    }

    // Connected after the loading above, so filling the widgets does not fire these handlers
    // against a half-loaded form. The calls at the end of the constructor set the first colours
    // and verdicts instead.
    connect(dbCardType, &QComboBox::currentTextChanged, this, [this] { dbCardTypeChange(); });
    connect(edCardNumber, &QLineEdit::editingFinished, this, [this] { dbCardNumberExit(); });
    connect(fraExpiryDate->cbYear, &QComboBox::currentTextChanged, this, [this] { ShowExpiryValidity(); });
    // The row is brought up to date before the module is called. The number goes as an argument
    // because WriteFields does not put it in the row.
    connect(pbValidateCard, &QPushButton::clicked, this, ShowingErrors([this] {
                WriteFields();
                lblValidation->setText(
                    m_module->ValidateCard(edCardNumber->isReadOnly() ? m_clearNumber : edCardNumber->text()));
            }));
    // The address makes a round trip: screen to row, lookup by the module, row to screen. Without
    // the first step, text typed since the last write would be replaced by the older row values
    // when the fields are read back.
    connect(pbPostCode, &QPushButton::clicked, this, ShowingErrors([this] {
                WriteFields();
                m_module->LookupBillingPostcode();
                edPostcode->setText(FieldText(m_cards, "billing_postcode"));
                edAddress1->setText(FieldText(m_cards, "billing_address1"));
                edAddress2->setText(FieldText(m_cards, "billing_address2"));
                edTown->setText(FieldText(m_cards, "billing_town"));
                edCounty->setText(FieldText(m_cards, "billing_county"));
            }));
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKExecute(); });
    SetModalResultOnClick(btnCancel, mrCancel);
    dbCardTypeChange();
    if (!edCardNumber->text().isEmpty() && !edCardNumber->isReadOnly())
        dbCardNumberExit();
    ShowExpiryValidity();
}

// With a masked number the text on screen is useless to the caller, so the number deciphered at
// opening is returned. A typed number is returned trimmed.
void TfrmViewCreditCard::ClearTexts(QString& ANumber, QString& ANotes) const
{
    ANumber = edCardNumber->isReadOnly() ? m_clearNumber : edCardNumber->text().trimmed();
    ANotes = mmNotes->toPlainText().left(NotesLength);
}

// Recolours the inputs that the chosen type makes mandatory. The colours are only a hint, and the
// refusals are in btnOKExecute. The number is checked again as well, because dbCardNumberExit
// writes the new type to the row before it asks the module.
void TfrmViewCreditCard::dbCardTypeChange()
{
    const bool mandatory = Settings()->GetCreditCardDetailsMandatory();
    const QString type = dbCardType->currentText();
    for (QWidget* w : {static_cast<QWidget*>(fraExpiryDate->cbMonth), static_cast<QWidget*>(fraExpiryDate->cbYear)})
        SetControlColor(w, mandatory ? clYellow : clWindow);
    // With mandatory details on, "SWITCH" turns the issue number yellow, and changing to another
    // type turns it back to the window colour.
    SetControlColor(edIssueNo, type == QLatin1String("SWITCH") && mandatory ? clYellow : clWindow);
    const bool startMandatory =
        type == QLatin1String("MAESTRO") && Settings()->GetPaymentMaestroCardStartDateMandatory();
    for (QWidget* w : {static_cast<QWidget*>(fraStartDate->cbMonth), static_cast<QWidget*>(fraStartDate->cbYear)})
        SetControlColor(w, startMandatory ? clYellow : clWhite);
    if (!edCardNumber->text().isEmpty() && !edCardNumber->isReadOnly())
        dbCardNumberExit();
}

// An empty number hides the verdict rather than showing "Invalid". Otherwise the row is written
// first, so that the module's row carries the type now on screen when the number is judged.
void TfrmViewCreditCard::dbCardNumberExit()
{
    if (edCardNumber->text().isEmpty()) {
        lblNumberValid->setVisible(false);
        return;
    }
    WriteFields();
    ShowValidity(lblNumberValid, m_module->IsCardNumberValid(edCardNumber->text()));
}

// A half-chosen date gets no verdict, so the user is not told "Invalid" before both parts are
// picked.
void TfrmViewCreditCard::ShowExpiryValidity()
{
    if (!fraExpiryDate->IsComplete()) {
        lblExpiryValid->setVisible(false);
        return;
    }
    bool valid = false;
    // An Exception from the date check counts as an invalid date. This runs from the constructor
    // and from a signal, where a message or an escaping exception would be out of place.
    try {
        valid = fraExpiryDate->IsDateValid();
    } catch (const Exception&) {
        valid = false;
    }
    ShowValidity(lblExpiryValid, valid);
}

// Copies the screen to the row without posting. It may be called repeatedly: a row already being
// inserted or edited keeps its state, and one that is merely being browsed is put into edit first,
// since its fields are about to be set.
void TfrmViewCreditCard::WriteFields()
{
    if (m_cards->State() == dsBrowse)
        m_cards->Edit();
    const auto put = [this](const char* AField, const QString& AValue) {
        m_cards->FieldByName(QString::fromLatin1(AField))->SetAsString(AValue);
    };
    put("CARD_TYPE", dbCardType->currentText().toUpper());
    put("ISSUE_NUMBER", edIssueNo->text());
    put("NAME_ON_CARD", edNameOnCard->text());
    put("billing_address1", edAddress1->text());
    put("billing_address2", edAddress2->text());
    put("billing_town", edTown->text());
    put("billing_county", edCounty->text());
    put("billing_postcode", edPostcode->text());
}

// Each failed check throws, and the one handler below shows the message and leaves the dialog open
// with the input intact. Field values already written stay in the unposted row.
void TfrmViewCreditCard::btnOKExecute()
{
    if (m_viewOnly) {
        SetModalResult(mrOk);
        return;
    }
    try {
        WriteFields();
        const bool mandatory = Settings()->GetCreditCardDetailsMandatory();
        // An incomplete expiry date is refused only when the details are mandatory. The start date
        // has its own setting, which applies to "MAESTRO" alone.
        if (!fraExpiryDate->IsComplete() && mandatory)
            throw Exception(QStringLiteral("Invalid Expiry Date - please correct."));
        if (dbCardType->currentText() == QLatin1String("MAESTRO")
            && Settings()->GetPaymentMaestroCardStartDateMandatory() && !fraStartDate->IsComplete())
            throw Exception(QStringLiteral("Invalid Start Date - please correct."));
        // Written before the module looks for missing fields, so that the row already holds the
        // date by then.
        fraExpiryDate->WriteToField();
        QString number, notes;
        ClearTexts(number, notes);
        // The number and notes are passed in because the row does not hold what was typed. An
        // empty answer means nothing is missing, and any other text is shown to the user as the
        // list to fill in.
        const QString missing = m_module->GetMissingCardFields(number, notes);
        if (!missing.isEmpty())
            throw Exception(QStringLiteral("Please fill in ") + missing);
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
        return;
    }
    SetModalResult(mrOk);
}
