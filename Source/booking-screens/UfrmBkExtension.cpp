/*
 * Changes a booking's charge-to moment in a modal dialog and hands the new moment to the booking
 * module, which checks and applies it. ShowBkExtension builds the dialog, Prepare fills it from
 * the booking, and the modal result is returned. The two new charge-to boxes hold the one value
 * that counts: typing a period rewrites them, and OK, mobile signing and the JSON request read
 * them back through NewChargeTo. Both ways of accepting validate first and set mrOk as their last
 * step, while an exception is shown and leaves the dialog open.
 */
#include "Source/booking-screens/UfrmBkExtension.h"

#include "Common/uQVExceptions.h"
#include "Source/booking-screens/ICheckOutMobileJobs.h"
#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uCheckInSupport.h"
#include "Source/booking/uDateManipulation.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/ControlColor.h"
#include "ui/Dialogs.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/ScopeExit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

using namespace BookingScreenControls;
using namespace CheckInSupport;

namespace {

// NewChargeTo reads this text back with TryStrToDate, so the format must stay one that the
// application's date settings can parse.
QString DateText(TDateTime AMoment)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy"), AMoment);
}
// Seconds are dropped, so a moment of 17:59:30 comes back from the boxes as 17:59.
QString TimeText(TDateTime AMoment)
{
    return FormatDateTime(QStringLiteral("hh:nn"), AMoment);
}

QLineEdit* Edit(QWidget* AParent, const char* AName, bool AReadOnly)
{
    auto* e = new QLineEdit(AParent);
    e->setObjectName(QString::fromLatin1(AName));
    e->setReadOnly(AReadOnly);
    return e;
}

} // namespace

TfrmBkExtension::TfrmBkExtension(TCSBOOKING* ABooking, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_booking(ABooking)
{
    setObjectName(QStringLiteral("frmBkExtension"));
    SetCaption(QStringLiteral("Change Check In"));
    auto* grid = new QGridLayout(this);
    edChargeFromDate = Edit(this, "edChargeFromDate", true);
    edChargeFromTime = Edit(this, "edChargeFromTime", true);
    edChargeToDate = Edit(this, "edChargeToDate", true);
    edChargeToTime = Edit(this, "edChargeToTime", true);
    edBookingLength = Edit(this, "edBookingLength", false);
    edExtendBy = Edit(this, "edExtendBy", false);
    edNewChargeToDate = Edit(this, "edNewChargeToDate", false);
    edNewChargeToTime = Edit(this, "edNewChargeToTime", false);
    edExtendedOn = Edit(this, "edExtendedOn", true);
    edNotes = Edit(this, "edNotes", false);
    edNotes->setMaxLength(100);
    for (QLineEdit* mandatory : {edNewChargeToDate, edNewChargeToTime, edNotes}) {
        SetControlColor(mandatory, clYellow);
    }
    cbRequest = new QComboBox(this);
    cbRequest->setObjectName(QStringLiteral("cbRequest"));
    // The order matters: OKClicked treats index 0 as a change of the check-in date and the other
    // entry as a termination.
    cbRequest->addItems({QStringLiteral("Change Check In Date"), QStringLiteral("Termination")});
    int row = 0;
    // Adds one row to the grid: a caption and one or two edits on the left, then an optional
    // second caption and edit on the right. It captures row by reference and moves it on, so the
    // calls below fill the form from top to bottom.
    const auto line = [&](const char* ACaption, QWidget* A, QWidget* B, const char* AThird = nullptr,
                          QWidget* C = nullptr) {
        grid->addWidget(new QLabel(QString::fromLatin1(ACaption), this), row, 0);
        grid->addWidget(A, row, 1);
        if (B)
            grid->addWidget(B, row, 2);
        if (AThird)
            grid->addWidget(new QLabel(QString::fromLatin1(AThird), this), row, 3);
        if (C)
            grid->addWidget(C, row, 4);
        ++row;
    };
    line("Charge From", edChargeFromDate, edChargeFromTime, "Booking Length (days)", edBookingLength);
    line("Charge To", edChargeToDate, edChargeToTime, "Extend by (days)", edExtendBy);
    line("New Charge To", edNewChargeToDate, edNewChargeToTime);
    line("Extended On", edExtendedOn, nullptr);
    line("Notes", edNotes, nullptr);
    lblRequest = new QLabel(QStringLiteral("Request"), this);
    grid->addWidget(lblRequest, row, 0);
    grid->addWidget(cbRequest, row++, 1);
    btnOK = NewButton(this, "pbOk", QStringLiteral("OK"));
    btnCancel = NewButton(this, "pbCancel", QStringLiteral("Cancel"));
    btnHelp = NewButton(this, "pbHelp", QStringLiteral("Help"));
    btnMobileSigning = NewButton(this, "pbCreateMobileSigning", QStringLiteral("OK && Mobile Signing"));
    auto* buttons = new QHBoxLayout;
    for (QWidget* b : {static_cast<QWidget*>(btnMobileSigning), static_cast<QWidget*>(btnOK),
                       static_cast<QWidget*>(btnCancel), static_cast<QWidget*>(btnHelp)})
        buttons->addWidget(b);
    grid->addLayout(buttons, row, 0, 1, 5);
    // textEdited is raised by the user's typing and not by setText, so the boxes can be filled by
    // code without being read as a period.
    connect(edBookingLength, &QLineEdit::textEdited, this, &TfrmBkExtension::BookingLengthTyped);
    connect(edExtendBy, &QLineEdit::textEdited, this, &TfrmBkExtension::ExtendByTyped);
    connect(edBookingLength, &QLineEdit::editingFinished, this, &TfrmBkExtension::BookingLengthLeft);
    connect(edExtendBy, &QLineEdit::editingFinished, this, &TfrmBkExtension::ExtendByLeft);
    connect(btnOK, &TQuorvelButton::Click, this, &TfrmBkExtension::OKClicked);
    connect(btnMobileSigning, &TQuorvelButton::Click, this, &TfrmBkExtension::MobileSigningClicked);
    connect(btnCancel, &TQuorvelButton::Click, this, [this] { SetModalResult(mrCancel); });
}

void TfrmBkExtension::Prepare()
{
    SecurityData()->Reference = m_booking->GetBookingNo();
    SecurityData()->Topic = QStringLiteral("Booking");
    // A broker system offers the choice of request and no mobile signing; other installations get
    // the reverse. OKClicked tests the same flag to choose between a note and a real extension.
    const bool broker = m_booking->BrokerSystem;
    lblRequest->setVisible(broker);
    cbRequest->setVisible(broker);
    cbRequest->setCurrentIndex(0);
    btnMobileSigning->setVisible(!broker);
    // The signature is taken on a device, so the button waits for the mobile service.
    const bool mobile = !broker && TUIManagerRegistry::Find<ICheckOutMobileJobs>() && m_booking->GetIsMobileAvailable();
    btnMobileSigning->setEnabled(mobile);
    btnMobileSigning->setToolTip(mobile ? QString() : QStringLiteral("Quorvel Mobile is not currently available"));
    setFixedHeight(broker ? 295 : 230);
    const TDateTime from = m_booking->GetChargeFromDateTime(), to = m_booking->GetChargeToDateTime();
    edChargeFromDate->setText(DateText(from));
    edChargeFromTime->setText(TimeText(from));
    edChargeToDate->setText(DateText(to));
    edChargeToTime->setText(TimeText(to));
    // The new moment starts at the present charge-to, so it is a valid starting point before any
    // period is typed.
    SetNewChargeTo(to);
    TDataSet* extensions = m_booking->qryBKExtension();
    edExtendedOn->setText(RowText(extensions, QStringLiteral("ExtendedAtDT")));
}

int TfrmBkExtension::ShowBkExtension(TCSBOOKING* ABooking)
{
    // The dialog lives on the stack and is gone on return, so the caller gets nothing but the
    // modal result; what was entered has to reach the booking before then.
    TfrmBkExtension dialog(ABooking);
    dialog.Prepare();
    return dialog.ShowModal();
}

TDateTime TfrmBkExtension::NewChargeTo() const
{
    TDateTime date, time;
    // Unreadable text does not throw here. A bad date counts as day 0 and a bad time as midnight,
    // and it is left to ValidateNewMoment to have the result refused.
    if (!TryStrToDate(edNewChargeToDate->text().trimmed(), date))
        date = TDateTime(0);
    if (!TryStrToTime(edNewChargeToTime->text().trimmed(), time))
        time = TDateTime(0);
    // The whole part is the day and the fraction the time: day 45000 and 18:00 give 45000.75.
    return TDateTime(std::floor(date.Value()) + time.Value());
}

void TfrmBkExtension::SetNewChargeTo(TDateTime AMoment)
{
    edNewChargeToDate->setText(DateText(AMoment));
    edNewChargeToTime->setText(TimeText(AMoment));
}

void TfrmBkExtension::PeriodTyped(QLineEdit*, TDateTime ABase, const QString& AText)
{
    if (m_rewriting)
        return;
    // The period is applied to the booking's own moment on each keystroke, not to the result of
    // the last one. Typing 1 and then 4 therefore gives base plus 1 and then base plus 14 days,
    // not 15.
    const TDateTime moved = TDateManipulation::ApplyPeriodCode(AText.trimmed(), ABase);
    // Text that leaves the base where it is does not touch the new charge-to boxes, so a moment
    // already entered there survives.
    if (moved.Value() != ABase.Value())
        SetNewChargeTo(moved);
}

void TfrmBkExtension::PeriodLeft(QLineEdit* ABox, TDateTime ABase)
{
    if (ABox->text().trimmed().isEmpty())
        return;
    m_rewriting = true;
    // Both moments are cut to their day before subtracting, so the box shows calendar days: from
    // 100.75 to 103.25 it shows 3, although 2.5 days lie between. A period code typed into the box
    // is replaced by this number.
    ABox->setText(QString::number(qint64(std::floor(NewChargeTo().Value()) - std::floor(ABase.Value()))));
    m_rewriting = false;
}

void TfrmBkExtension::BookingLengthTyped(const QString& AText)
{
    // The booking length counts from the charge-from moment, while the extension below counts from
    // the present charge-to. Both write the same new charge-to boxes, so the period typed last
    // wins.
    PeriodTyped(edBookingLength, m_booking->GetChargeFromDateTime(), AText);
}
void TfrmBkExtension::ExtendByTyped(const QString& AText)
{
    PeriodTyped(edExtendBy, m_booking->GetChargeToDateTime(), AText);
}
void TfrmBkExtension::BookingLengthLeft()
{
    PeriodLeft(edBookingLength, m_booking->GetChargeFromDateTime());
}
void TfrmBkExtension::ExtendByLeft()
{
    PeriodLeft(edExtendBy, m_booking->GetChargeToDateTime());
}

QString TfrmBkExtension::MobileRequest() const
{
    // The moment is written as a plain number, so day 45000 at 18:00 appears as 45000.75. The text
    // returns to the booking through the confirmation callback of the mobile job.
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("date"), NewChargeTo().Value()},
                                                       {QStringLiteral("reason"), edNotes->text()}})
                                 .toJson(QJsonDocument::Compact));
}

bool TfrmBkExtension::ValidateNewMoment()
{
    const TDateTime moment = NewChargeTo();
    // The booking takes day and time apart: 45000.75 is passed as 45000 and 0.75. No return value
    // is used, so a refusal can reach the callers only as an exception.
    m_booking->ValidateNewBkCheckIn(TDateTime(std::floor(moment.Value())),
                                    TDateTime(moment.Value() - std::floor(moment.Value())));
    return CheckMandatoryFields();
}

void TfrmBkExtension::OKClicked()
{
    try {
        if (!ValidateNewMoment())
            return;
        const TDateTime moment = NewChargeTo();
        if (m_booking->BrokerSystem) {
            // On a broker system the booking is not extended here; the call passes the kind of
            // request, the notes and the moment.
            m_booking->AddExtensionNote(cbRequest->currentIndex() == 0, edNotes->text(), moment);
        } else {
            m_booking->ExtendBooking(edNotes->text(), moment);
            m_booking->ExtensionPaymentPrompt();
        }
        SetModalResult(mrOk);
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
    }
}

void TfrmBkExtension::MobileSigningClicked()
{
    try {
        if (!ValidateNewMoment())
            return;
        ICheckOutMobileJobs* jobs = TUIManagerRegistry::Find<ICheckOutMobileJobs>();
        // Prepare disables the button without this service, but it is looked up again because the
        // click comes later.
        if (!jobs)
            throw EQVException(QStringLiteral("There are no mobile jobs available"));
        // The request carries only a pointer to this local table, so the table must outlive the
        // CreateJob call.
        TkbmMemTable recipients;
        recipients.FieldDefs().Add(QStringLiteral("NAME"), ftString, 255);
        recipients.FieldDefs().Add(QStringLiteral("EMAIL"), ftString, 255);
        recipients.Open();
        m_booking->AddMobileJobRecipients([&recipients](const QString& AName, const QString& AEMail) {
            recipients.AppendRecord({AName, AEMail});
        });
        ICheckOutMobileJobs::TJobRequest request;
        request.BookingNo = m_booking->GetBookingNo();
        request.SchemeKey = m_booking->GetKtnSchemePKey();
        request.Stage = QStringLiteral("EXTENSION");
        request.Due = m_booking->Clock();
        request.Recipients = &recipients;
        request.LinkedRequest = MobileRequest();
        // The extension is made when the job is confirmed and stored only once the job exists.
        request.OnConfirm = [booking = m_booking](const QString& ALinkedRequest) {
            // The callback holds the booking and not the dialog, so it does not depend on the
            // dialog still being there.
            booking->PrepareMobileExtension(ALinkedRequest);
        };
        // If CreateJob throws, this guard still tells the booking that no job came about, so an
        // extension prepared during confirmation is not left pending.
        auto takeBack = ScopeExit([this] { m_booking->FinishMobileExtension(false); });
        const bool created = jobs->CreateJob(request).Created;
        // Dismissed before the regular call so that FinishMobileExtension is not run a second time
        // by the guard.
        takeBack.Dismiss();
        m_booking->FinishMobileExtension(created);
        // Without a job the dialog stays open, and neither the payment prompt nor the OK result
        // follows.
        if (!created)
            return;
        m_booking->ExtensionPaymentPrompt();
        SetModalResult(mrOk);
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
    }
}
