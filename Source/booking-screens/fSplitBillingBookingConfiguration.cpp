/*
 * Edits the split billing of one booking, and separately asks the user to confirm that the charges
 * are set up. The constructor fills the third-party list from the booking's additional drivers;
 * Prepare then copies the configuration record into the controls and keeps the pointer that the OK
 * handler writes through, so it has to run before OK can be clicked. OK validates, posts the row
 * and saves it, and the dialog gets mrOk only when none of that throws. The confirmation at the
 * end is an independent form that shares no state with the first.
 */
#include "Source/booking-screens/fSplitBillingBookingConfiguration.h"

#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "Source/billing/uBillingDialogs.h"
#include "Source/billing/uSplitBillingConfiguration.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/security/UfrmQuorvelForm.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TfrmSplitBillingBookingConfiguration::TfrmSplitBillingBookingConfiguration(TCSBOOKING* ABooking, QWidget* AParent)
    : TForm(AParent), m_booking(ABooking), m_bookingNo(ABooking->GetBookingNo())
{
    setObjectName(QStringLiteral("frmSplitBillingBookingConfiguration"));
    setWindowTitle(QStringLiteral("Split Billing Booking Configuration"));
    chkSplitBillBooking = new QCheckBox(QStringLiteral("Split Bill Booking"), this);
    chkSplitBillBooking->setObjectName(QStringLiteral("chkSplitBillBooking"));
    cmbThirdParty = new QComboBox(this);
    cmbThirdParty->setObjectName(QStringLiteral("cmbThirdParty"));
    cmbThirdParty->setMinimumWidth(240);
    auto* fields = new QFormLayout;
    fields->addRow(chkSplitBillBooking);
    fields->addRow(QStringLiteral("3rd Party"), cmbThirdParty);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(DialogButtonRow(this, btnOK, "btnOK", QStringLiteral("&OK"), btnCancel, "btnCancel",
                                      QStringLiteral("&Cancel")));
    // QCheckBox::clicked fires for the user's clicks but not for setChecked, so Prepare has to set
    // the enabled state of the list itself.
    connect(chkSplitBillBooking, &QCheckBox::clicked, this, [this](bool AOn) { cmbThirdParty->setEnabled(AOn); });
    // The modal result is set after the handler returns. An exception in btnOKClick skips it, so a
    // refused OK does not end the dialog with mrOk.
    connect(btnOK, &QPushButton::clicked, this, ShowingErrors([this] {
                btnOKClick();
                SetModalResult(mrOk);
            }));
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        btnCancelClick();
        SetModalResult(mrCancel);
    });

    // The booking's drivers, keyed by client number, as "Surname Forename".
    m_booking->OpenAdditionalDriverList(false);
    TMWClientQuery* drivers = m_booking->qryAddDrvList();
    // The blank first entry, with empty data, stands for no third party. Prepare relies on it
    // being at index 0.
    cmbThirdParty->addItem(QString(), QString());
    // The booking's own client pays its own share: it is never offered as the third party.
    const QString ownClient = m_booking->GetTrimmedClientNo();
    // The client number is stored trimmed as the item data, because Prepare searches the list with
    // a trimmed ID and an untrimmed one would not match.
    for (drivers->First(); !drivers->Eof(); drivers->Next())
        if (drivers->FieldByName(QStringLiteral("Client No"))->AsString().trimmed() != ownClient)
            cmbThirdParty->addItem((drivers->FieldByName(QStringLiteral("Name"))->AsString() + u' '
                                    + drivers->FieldByName(QStringLiteral("Name2"))->AsString())
                                       .trimmed(),
                                   drivers->FieldByName(QStringLiteral("Client No"))->AsString().trimmed());
}

// Opens a counting query for the booking and the client and tests whether the count is above zero.
bool TfrmSplitBillingBookingConfiguration::HasInvoiceFor(const QString& ABookingNo, const QString& AClientNo)
{
    // Without a client there is nobody an invoice could be addressed to, so the server is not
    // asked. Prepare passes an empty ID when the booking has no row.
    if (AClientNo.trimmed().isEmpty())
        return false;
    std::unique_ptr<TMWClientQuery> query(QuorvelDataLayer()->CreateQuery(
        nullptr, QStringLiteral("TfrmSplitBillingBookingConfiguration.ThirdPartyInvoices")));
    QuorvelDataLayer()->OpenQuery(query.get(), {ABookingNo, AClientNo.trimmed()}, true, 0);
    return query->FieldByName(QStringLiteral("INVOICE_COUNT"))->AsInteger() > 0;
}

// Loads the controls from the record if it has a row, otherwise from the booking's default, then
// locks them when the third party has already been invoiced. AConfiguration is kept, not copied,
// so it must outlive the use of the dialog.
void TfrmSplitBillingBookingConfiguration::Prepare(TSplitBillingBookingConfiguration* AConfiguration)
{
    m_configuration = AConfiguration;
    // IsActive comes first so that IsEmpty is asked of an open dataset only.
    const bool hasRow = AConfiguration->IsActive() && !AConfiguration->IsEmpty();
    chkSplitBillBooking->setChecked(hasRow ? AConfiguration->GetSplitBillBooking()
                                           : m_booking->GetSplitBillingAllowed());
    const QString thirdParty = hasRow ? AConfiguration->GetThirdPartyID().trimmed() : QString();
    const int index = cmbThirdParty->findData(thirdParty);
    // findData gives -1 for an ID that is not in the list; the blank entry is shown then.
    cmbThirdParty->setCurrentIndex(index >= 0 ? index : 0);
    // An invoice to the third party freezes both the switch and the choice of who pays.
    const bool invoiced = HasInvoiceFor(m_bookingNo, thirdParty);
    chkSplitBillBooking->setEnabled(!invoiced);
    // The list needs two conditions: no invoice yet and split billing ticked. With the box ticked
    // but an invoice present it stays disabled.
    cmbThirdParty->setEnabled(!invoiced && chkSplitBillBooking->isChecked());
}

TModalResult TfrmSplitBillingBookingConfiguration::Execute(TSplitBillingBookingConfiguration* AConfiguration)
{
    Prepare(AConfiguration);
    return DialogPresenter().ShowModalForm(*this);
}

// Writes the controls back in a fixed order: refuse the booking's own client, make sure the
// dataset is open, append or edit, post, check the third party, save. Needs the pointer set by
// Prepare.
void TfrmSplitBillingBookingConfiguration::btnOKClick()
{
    // The list was filtered when the dialog was built; this compares again with the client the
    // booking has at the moment of OK.
    if (!cmbThirdParty->currentData().toString().isEmpty()
        && cmbThirdParty->currentData().toString() == m_booking->GetTrimmedClientNo())
        throw Exception(QStringLiteral("The booking's own client cannot be its 3rd Party"));
    // A booking the server had no row for: the row is opened empty so it can be appended.
    if (!m_configuration->IsActive()) {
        TQuorvelDataProvider* p = m_configuration->GetDataProvider();
        p->OpenWithParams(
            p->SelectDataset(QStringLiteral("TSplitBillingBookingConfiguration.LoadByBookingID"), QString(), false),
            {m_bookingNo});
    }
    // After a refusal further down, the row is already posted, so a second OK finds it here and
    // edits it instead of appending another.
    if (m_configuration->IsEmpty())
        m_configuration->Append();
    else
        m_configuration->Edit();
    const QString thirdParty = cmbThirdParty->currentData().toString();
    m_configuration->SetFieldAsString(QStringLiteral("BOOKING_ID"), m_bookingNo);
    // No choice is written as null rather than as an empty string.
    m_configuration->SetFieldValue(QStringLiteral("THIRD_PARTY_ID"),
                                   thirdParty.isEmpty() ? QVariant() : QVariant(thirdParty));
    // True is stored as -1 and false as 0.
    m_configuration->SetFieldValue(QStringLiteral("SPLIT_BILL_BOOKING"), chkSplitBillBooking->isChecked() ? -1 : 0);
    m_configuration->Post();
    // Trimmed and upper-cased so that padding or case does not matter: "Booking " counts as
    // pre-hire.
    const QString status = m_booking->GetStatus().trimmed().toUpper();
    const bool preHire = status == QLatin1String("ENQUIRY") || status == QLatin1String("BOOKING")
                         || status == QLatin1String("UNCONFIRMED");
    // A pre-hire booking may be split before the third party is known. With status "ON HIRE", the
    // box ticked and the blank entry chosen, this throws and Save is not reached.
    if (!preHire && chkSplitBillBooking->isChecked() && thirdParty.isEmpty())
        throw Exception(QStringLiteral("Please Choose a 3rd Party"));
    m_configuration->Save();
}

// The pointer is null until Prepare has run, and a closed dataset has no edit to cancel.
void TfrmSplitBillingBookingConfiguration::btnCancelClick()
{
    if (m_configuration && m_configuration->IsActive())
        m_configuration->Cancel();
}

namespace {

// Question form with a Yes and a No button. Yes is a TQuorvelButton so that auditing can be forced
// on it, and it signals through that class's own Click; No is a plain button.
class TfrmConfirmSplitBillBookingChargesSetupCorrectly : public TfrmQuorvelForm
{
public:
    TfrmConfirmSplitBillBookingChargesSetupCorrectly()
    {
        setObjectName(QStringLiteral("frmConfirmSplitBillBookingChargesSetupCorrectly"));
        SetCaption(QStringLiteral("Confirm Split Bill Booking Charges Setup Correctly"));
        auto* text = new QLabel(
            QStringLiteral("Are you sure the Client and 3rd Party charges have been setup correctly?"), this);
        auto* icon = new QLabel(this);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
        btnYes = new TQuorvelButton(this);
        btnYes->setObjectName(QStringLiteral("btnYes"));
        btnYes->setText(QStringLiteral("&Yes"));
        btnYes->SetForceAudit(true);
        btnNo = new QPushButton(QStringLiteral("&No"), this);
        btnNo->setObjectName(QStringLiteral("btnNo"));
        auto* row = new QHBoxLayout;
        row->addWidget(icon);
        row->addWidget(text, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(btnYes);
        buttons->addWidget(btnNo);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(row);
        layout->addLayout(buttons);
        connect(btnYes, &TQuorvelButton::Click, this, [this] { SetModalResult(mrYes); });
        // No yields mrCancel, not mrNo, the same value the calling function gives for other ways
        // out.
        SetModalResultOnClick(btnNo, mrCancel);
    }
    TQuorvelButton* btnYes;
    QPushButton* btnNo;
};

} // namespace

int ConfirmSplitBillBookingChargesSetupCorrectly()
{
    TfrmConfirmSplitBillBookingChargesSetupCorrectly form;
    // Whatever the form returns other than mrYes becomes mrCancel, so callers have two results to
    // handle.
    return DialogPresenter().ShowModalForm(form) == mrYes ? mrYes : mrCancel;
}
