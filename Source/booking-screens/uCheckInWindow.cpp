/*
 * Runs the check-in step of a booking: four date and time edits plus a set of buttons that move
 * the booking through return, finalise and complete. FillTimeEdits loads the edits from the
 * booking row and the first booking-vehicle row and remembers each text in m_entered. Leaving an
 * edit checks the date order, then writes a changed value back to its row. The status buttons run
 * their checks before calling the booking, and failures travel as exceptions to the click
 * handlers, which show them. Which buttons appear is worked out afresh from the booking status,
 * settings and m_newLayout.
 */
#include "Source/booking-screens/uCheckInWindow.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uPersonalInjuryClaimConfigGroup.h"
#include "Common/uQuorvelNetworkConfigGroup.h"
#include "Source/booking-screens/IPersonalInjuryClaimReporting.h"
#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uCheckInSupport.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/ControlColor.h"
#include "ui/Dialogs.h"
#include "vcl/DateTimeFormat.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

#include <cmath>

using namespace CheckInSupport;
using BookingScreenControls::ShowActionFailure;

namespace {

const QString ChargeToRule = QStringLiteral("Charge To Date/Time cannot be before the Charge From Date/Time");
const QString ReturnRule = QStringLiteral("Return Date/Time cannot be before the Pickup Date/Time");
// Raised as an exception when completing stops part way, so a declined question leaves by the same
// catch block as a real failure.
const QString FinishCancelled = QStringLiteral("Finish - cancelled by user");

// Empty and unreadable text both give today. A TDateTime counts days with the time as its
// fraction, so the floor of 45000.75 is 45000, midnight of that day.
TDateTime DateOrToday(const QString& AText)
{
    TDateTime d;
    return AText.trimmed().isEmpty() || !TryStrToDate(AText.trimmed(), d) ? TDateTime(std::floor(Now().Value())) : d;
}

// "23:59" means the last second of the day; an empty or unreadable time is now.
TDateTime TimeOrNow(const QString& AText)
{
    const QString text = AText.trimmed();
    // 86399 of 86400 seconds is 23:59:59, so a charge or return up to the end of the day is not
    // cut short by its last minute.
    if (text == u"23:59")
        return TDateTime(86399.0 / 86400.0);
    TDateTime t;
    if (text.isEmpty() || !TryStrToTime(text, t)) {
        const double now = Now().Value();
        // Only the fraction is kept, since Combined adds a date to it: 45000.75 becomes 0.75,
        // which is 18:00.
        return TDateTime(now - std::floor(now));
    }
    return t;
}

// The floor drops any time carried by the date before the typed time is added: day 45000 with
// "12:00" gives 45000.5. Blank parts fall back to today and to the current time, so the rules
// below can compare a half-filled pair.
TDateTime Combined(const QString& ADate, const QString& ATime)
{
    TDateTime d;
    if (!TryStrToDate(ADate.trimmed(), d))
        d = DateOrToday(ADate);
    return TDateTime(std::floor(d.Value()) + TimeOrNow(ATime).Value());
}

} // namespace

TCheckInWindow::TCheckInWindow(TCSBOOKING* ABooking, QWidget* AParent)
    : TfrmBaseFormClass(ABooking, AParent), m_booking(ABooking)
{
    // The loop takes the addresses of the members because it creates the edits as well as setting
    // them up. The event filter is what makes leaving an edit reach eventFilter.
    for (QLineEdit** e : {&edChargeToDate, &edChargeToTime, &edReturnDate, &edReturnTime}) {
        *e = new QLineEdit(this);
        (*e)->installEventFilter(this);
        SetControlColor(*e, clYellow);
    }
    edChargeToDate->setObjectName(QStringLiteral("dedChargeTo"));
    edChargeToTime->setObjectName(QStringLiteral("edtChargeToTime"));
    edReturnDate->setObjectName(QStringLiteral("dedReturn"));
    edReturnTime->setObjectName(QStringLiteral("edtReturnTime"));
}

TCheckInWindow::~TCheckInWindow() = default;

// Registers the button in m_buttons under its action, which is how UpdateActions finds it to show
// or hide. Only the four actions tested below are connected here; a button for another action
// comes back without a click handler.
TQuorvelButton* TCheckInWindow::AddAction(TAction AAction, const char* AName, const QString& ACaption)
{
    auto* b = new TQuorvelButton(this);
    b->setObjectName(QString::fromLatin1(AName));
    b->setText(ACaption);
    m_buttons.insert(AAction, b);
    // The status actions are the same in both layouts.
    if (AAction == caReturn)
        connect(b, &TQuorvelButton::Click, this, &TCheckInWindow::ReturnClicked);
    else if (AAction == caFinalise)
        connect(b, &TQuorvelButton::Click, this, &TCheckInWindow::FinaliseClicked);
    else if (AAction == caComplete)
        connect(b, &TQuorvelButton::Click, this, &TCheckInWindow::CompleteClicked);
    else if (AAction == caReportAccident)
        connect(b, &TQuorvelButton::Click, this, [this] { ShowingFailure([this] { ShowReportedClaimsOf(m_booking); }); });
    return b;
}

// The row has no parent, so the caller must add it to a layout that takes ownership. The buttons
// already belong to the window.
QHBoxLayout* TCheckInWindow::ActionRow(std::initializer_list<TActionButton> AButtons)
{
    auto* row = new QHBoxLayout;
    for (const TActionButton& b : AButtons)
        row->addWidget(AddAction(b.Action, b.Name, QString::fromLatin1(b.Caption)));
    return row;
}

// Adding the edits to the grid makes the group box their parent; the window still watches them
// through the event filter.
QWidget* TCheckInWindow::BuildDatesGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Check In / Return Dates and Times"), this);
    group->setObjectName(QStringLiteral("gbDates"));
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Charge To"), group), 0, 0);
    grid->addWidget(edChargeToDate, 0, 1);
    grid->addWidget(edChargeToTime, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Return"), group), 1, 0);
    grid->addWidget(edReturnDate, 1, 1);
    grid->addWidget(edReturnTime, 1, 2);
    return group;
}

void TCheckInWindow::FormShow()
{
    TfrmBaseFormClass::FormShow();
    // Allows the risk question once more for this showing of the window.
    m_riskIncidentAsked = false;
    FillTimeEdits();
    SecurityData()->Reference = m_booking->GetBookingNo();
    SecurityData()->Topic = QStringLiteral("Booking/CheckIn");
    SecurityData()->TopicId = m_booking->GetBookingNo();
}

// Must run again after a step that may change the rows, because the edits hold copies. Resetting
// m_entered together with the texts keeps freshly loaded values from being taken for user input.
void TCheckInWindow::FillTimeEdits()
{
    if (!m_booking->qryBooking()->Active())
        return;
    // The return date and time are read from the current booking-vehicle row, so the cursor has to
    // be on the first one.
    m_booking->GotoFirstBookVehicle();
    const auto date = [](TDataSet* ADataSet, const char* AField) {
        TField* f = FieldOf(ADataSet, QString::fromLatin1(AField));
        return f && !f->IsNull() ? FormatDateTime(QStringLiteral("dd/mm/yyyy"), f->AsDateTime()) : QString();
    };
    const auto time = [](TDataSet* ADataSet, const char* AField) {
        return FormatDateTime(QStringLiteral("hh:nn"),
                              StrToTimeOrDefault(RowText(ADataSet, QString::fromLatin1(AField))));
    };
    edChargeToDate->setText(date(m_booking->qryBooking(), "Required CI Date"));
    edChargeToTime->setText(time(m_booking->qryBooking(), "Required CI Time"));
    edReturnDate->setText(date(m_booking->qryBookVehicle(), "ReturnDate"));
    edReturnTime->setText(time(m_booking->qryBookVehicle(), "ReturnTime"));
    for (QLineEdit* e : {edChargeToDate, edChargeToTime, edReturnDate, edReturnTime})
        m_entered[e] = e->text();
}

bool TCheckInWindow::RiskIncidentOffered()
{
    TQuorvelConfigManager* config = QuorvelConfigManager();
    if (!config || !config->QuorvelNetworkConfigGroup()->IsDriverRiskActiveOn(m_booking->GetChargeFromDateTime()))
        return false;
    // The old layout offers the action for every client kind; the new one leaves out kind 1.
    return !m_newLayout || m_booking->GetClientKind() != 1;
}

// The result depends on status and settings only, not on which buttons exist. A "RETURNED" booking
// gets either caFinalise or caComplete, never both: with the finalised-returns setting on it must
// be finalised first, and caComplete follows at "FINALISED" if the vehicle's current site is this
// one. With the setting off, it can be completed straight away.
QList<TCheckInWindow::TAction> TCheckInWindow::OfferedActions()
{
    QList<TAction> on{caClose, caCharges, caPayments, caPrint};
    const QString status = m_booking->GetStatus();
    const bool finalisedReturns = ReadBoolSetting("BOOKING_DEAL_WITH_FINALISED_RETURNS_ENABLED", false);
    if (m_booking->GetStatusIsDuringHire())
        on << caReturn;
    if (status == u"RETURNED" && finalisedReturns)
        on << caFinalise;
    const QString here = QuorvelApplicationClass() ? QuorvelApplication()->GetCurrentSiteID() : QString();
    if ((status == u"RETURNED" && !finalisedReturns)
        || (status == u"FINALISED" && m_booking->GetVehicleCurrentSite().trimmed() == here.trimmed()))
        on << caComplete;
    if (status == u"CHECKED IN") {
        // Loads the invoices first, as the view action is offered only when the query holds at
        // least one.
        m_booking->GetInvoices(false);
        if (m_booking->qInvoices()->Active() && !m_booking->qInvoices()->IsEmpty())
            on << caViewInvoice;
    }
    if (RiskIncidentOffered())
        on << caRiskIncident;
    if (m_newLayout)
        on << caMobileJob;
    if (QuorvelConfigManager()->PersonalInjuryClaimConfigGroup()->GetPersonalInjuryClaimRegistered())
        on << caReportAccident;
    return on;
}

void TCheckInWindow::UpdateActions()
{
    const QList<TAction> on = OfferedActions();
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        const bool offered = on.contains(TAction(it.key()));
        it.value()->setVisible(offered);
        // An offered mobile job button stays visible but greyed out while the booking has no
        // mobile available; the other buttons are enabled whenever they are shown.
        it.value()->setEnabled(offered && (it.key() != caMobileJob || m_booking->GetIsMobileAvailable()));
    }
    UpdateDateControls();
}

void TCheckInWindow::UpdateDateControls()
{
    const bool returned = m_booking->GetStatus() == u"RETURNED";
    // The charge-to edits stay locked for a KTN account booking even at "RETURNED", while its
    // return edits open.
    const bool chargeTo = returned && !m_booking->GetIsKtnAccountBooking();
    edChargeToDate->setEnabled(chargeTo);
    edChargeToTime->setEnabled(chargeTo);
    edReturnDate->setEnabled(returned);
    edReturnTime->setEnabled(returned);
}

// Compares date and time together, so with a charge start of 10:00, 09:59 on the same day raises
// and 10:01 passes. Focus goes to the date edit before the raise, even when the time is the part
// at fault.
void TCheckInWindow::CheckChargeToRule()
{
    if (Combined(edChargeToDate->text(), edChargeToTime->text()).Value() < m_booking->GetChargeFromDateTime().Value()) {
        edChargeToDate->setFocus();
        throw EQVException(ChargeToRule);
    }
}

void TCheckInWindow::CheckReturnRule()
{
    if (Combined(edReturnDate->text(), edReturnTime->text()).Value() < m_booking->GetPickupDateTime().Value()) {
        edReturnDate->setFocus();
        throw EQVException(ReturnRule);
    }
}

// The rule runs first, so a date that breaks it reaches neither the row nor m_entered and is
// checked again on the next leave. Unchanged text ends here, except blank text, which is replaced
// by today. A new charge-to date also marks the booking for recalculation and refreshes the
// window; a return date only updates the vehicle row.
void TCheckInWindow::DateLeft(QLineEdit* AEdit, bool ACharge)
{
    ACharge ? CheckChargeToRule() : CheckReturnRule();
    if (AEdit->text() == m_entered.value(AEdit) && !AEdit->text().trimmed().isEmpty())
        return;
    const TDateTime date = DateOrToday(AEdit->text());
    AEdit->setText(FormatDateTime(QStringLiteral("dd/mm/yyyy"), date));
    m_entered[AEdit] = AEdit->text();
    if (ACharge) {
        TQuorvelDataLayer::SetFieldValue(m_booking->qryBooking(), QStringLiteral("Required CI Date"),
                                         QVariant::fromValue(date), true);
        m_booking->SetPendingRecalc(true);
        RefreshWindow();
    } else {
        m_booking->GotoFirstBookVehicle();
        TQuorvelDataLayer::SetFieldValue(m_booking->qryBookVehicle(), QStringLiteral("ReturnDate"),
                                         QVariant::fromValue(date), true);
    }
}

void TCheckInWindow::TimeLeft(QLineEdit* AEdit, bool ACharge)
{
    ACharge ? CheckChargeToRule() : CheckReturnRule();
    if (AEdit->text() == m_entered.value(AEdit))
        return;
    const TDateTime time = TimeOrNow(AEdit->text());
    AEdit->setText(FormatDateTime(QStringLiteral("hh:nn"), time));
    m_entered[AEdit] = AEdit->text();
    // The row keeps seconds that the edit does not show: "23:59" is stored as "23:59:59", and
    // "9:30" shows as "09:30" and is stored as "09:30:00".
    const QString stored = FormatDateTime(QStringLiteral("hh:nn:ss"), time);
    if (ACharge) {
        TQuorvelDataLayer::SetFieldValue(m_booking->qryBooking(), QStringLiteral("Required CI Time"), stored, true);
        m_booking->SetPendingRecalc(true);
        RefreshWindow();
    } else {
        m_booking->GotoFirstBookVehicle();
        TQuorvelDataLayer::SetFieldValue(m_booking->qryBookVehicle(), QStringLiteral("ReturnTime"), stored, true);
    }
}

void TCheckInWindow::LeaveChargeToDate()
{
    DateLeft(edChargeToDate, true);
}
void TCheckInWindow::LeaveChargeToTime()
{
    TimeLeft(edChargeToTime, true);
}
void TCheckInWindow::LeaveReturnDate()
{
    DateLeft(edReturnDate, false);
}
void TCheckInWindow::LeaveReturnTime()
{
    TimeLeft(edReturnTime, false);
}

// The leave handlers raise when a rule is broken, and Qt does not support exceptions passing
// through its event delivery, so they are caught and shown here. The event still goes on to the
// base class, which lets the edit finish losing focus.
bool TCheckInWindow::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::FocusOut) {
        try {
            if (AWatched == edChargeToDate)
                LeaveChargeToDate();
            else if (AWatched == edChargeToTime)
                LeaveChargeToTime();
            else if (AWatched == edReturnDate)
                LeaveReturnDate();
            else if (AWatched == edReturnTime)
                LeaveReturnTime();
        } catch (const Exception& e) {
            MessageDlg(e.Message(), mtError, {mbOK});
        }
    }
    return TfrmBaseFormClass::eventFilter(AWatched, AEvent);
}

// Zero or negative litres are ignored. The KTN account warning applies to the old layout only; in
// the new one such a booking gets the same question as any other.
void TCheckInWindow::LitresLeft(double ALitres)
{
    if (ALitres <= 0)
        return;
    if (!m_newLayout && m_booking->GetIsKtnAccountBooking()) {
        MessageDlg(QStringLiteral("This is a KTN Acccount Booking.  Fuel must be charged in a Sundry Invoice."),
                   mtWarning, {mbOK});
        return;
    }
    if (MessageDlg(QStringLiteral("Would you like to add ") + QString::number(ALitres)
                       + QStringLiteral(" litres to the booking fuel charge?"),
                   mtConfirmation, mbYesNo)
        == mrYes)
        m_booking->AddFuelLitres(ALitres);
}

// Does nothing here. With m_newLayout set, Finalise and Complete call it with true before
// validating and with false once their checks have passed.
void TCheckInWindow::WriteBack(bool) {}

void TCheckInWindow::AskRiskIncident(const char* AAskSetting)
{
    if (m_riskIncidentAsked || !RiskIncidentOffered() || !m_booking->NetworkDriverRiskEnabled
        || !ReadBoolSetting(AAskSetting, true))
        return;
    // Set before the dialog opens, so a "no" counts as asked and completing does not repeat a
    // question already put on return. When the setting suppresses the question the flag stays
    // clear, and a later step can still ask.
    m_riskIncidentAsked = true;
    if (::MessageDlgWithDefault(QStringLiteral("Please Confirm"),
                                QStringLiteral("Do you wish to report an incident with Quorvel Risk?"), mtConfirmation,
                                {mbYes, mbNo}, mrNo)
        == mrYes)
        m_booking->RunRiskCheck(m_booking->GetTrimmedClientNo());
}

void TCheckInWindow::ReturnClicked()
{
    try {
        if (m_newLayout) {
            // Both rules must pass before anything is written back or the booking status moves.
            CheckChargeToRule();
            CheckReturnRule();
            WriteBack(false);
        }
        m_booking->ReturnBooking();
        FillTimeEdits();
        AfterReturn();
        AskRiskIncident("QUORVEL_NETWORK_DRIVER_RISK_ASK_ON_RETURN");
    } catch (const Exception& e) {
        ShowActionFailure(e.Message());
    }
}

// Shared by Finalise and Complete. Returns false when the mandatory fields are not satisfied,
// raises when a booking rule fails, and returns true only after FinaliseCheckIn has run. Pending
// recalculation comes first, so the later steps work on up-to-date charges.
bool TCheckInWindow::FinaliseStep(bool ARefresh)
{
    TGlobalCC* cache = GlobalCC();
    // A value of -1 marks a Central Res. booking. Without a global cache the site counts as not
    // being Central Res., so the booking is refused.
    if (RowInt(m_booking->qryBooking(), QStringLiteral("CResBooking")) == -1 && !(cache && cache->ThisSiteIsCRes()))
        throw EQVException(
            QStringLiteral("This is a Central Res. booking and can only be checked in at a Central Res. location"));
    PendingRecalcBeforeFinalise();
    if (!CheckMandatoryFields())
        return false;
    if (!m_booking->GetIsKtnAccountBooking())
        m_booking->CheckReturnAgainstChargeTo();
    FillTimeEdits();
    m_booking->FinaliseCheckIn();
    if (ARefresh)
        RefreshWindow();
    return true;
}

void TCheckInWindow::FinaliseClicked()
{
    try {
        if (m_newLayout) {
            WriteBack(true);
            CheckChargeToRule();
            CheckReturnRule();
            // This return leaves the whole method, so UpdateActions is skipped as well.
            if (!ValidateItem())
                return;
            WriteBack(false);
        }
        m_booking->CreateInvoiceOnFinalise = false;
        // Puts the flag back to true however the block ends, including by an exception; otherwise
        // a later finalise would go on without an invoice.
        const auto restore = qScopeGuard([this] { m_booking->CreateInvoiceOnFinalise = true; });
        FinaliseStep(true);
    } catch (const Exception& e) {
        ShowActionFailure(e.Message());
    }
    UpdateActions();
}

void TCheckInWindow::CompleteClicked()
{
    try {
        if (m_newLayout) {
            WriteBack(true);
            if (!ValidateItem())
                return;
            CheckChargeToRule();
            CheckReturnRule();
            WriteBack(false);
        }
        m_booking->CreateInvoiceOnFinalise = true;
        if (MessageDlg(QStringLiteral("Are you sure you wish to finish this booking?"), mtConfirmation, mbYesNo)
            != mrYes)
            throw EQVException(FinishCancelled);
        // The new layout skips the refresh inside the step; the window is refreshed once the
        // booking is complete. A false result is turned into the cancel exception so that
        // CompleteBooking cannot follow an unfinished finalise.
        if (!FinaliseStep(!m_newLayout))
            throw EQVException(FinishCancelled);
        AskRiskIncident("QUORVEL_NETWORK_DRIVER_RISK_ASK_ON_CHECKIN");
        m_booking->CompleteBooking();
        RefreshWindow();
    } catch (const Exception& e) {
        ShowActionFailure(e.Message());
    }
    // Runs after a failure too, because the booking may already have been finalised when a later
    // step raised, and the buttons must match its present status.
    UpdateActions();
}

// Closes without a question; a false result from CloseSteps keeps the window open.
void TCheckInWindow::CloseClicked()
{
    if (CloseSteps())
        SetModalResult(mrOk);
}

// Replaces the dialog's own cancel path, such as the Escape key. After confirmation it goes
// through the same CloseSteps as the close button and ends with mrOk, so callers see the same
// result either way.
void TCheckInWindow::reject()
{
    if (MessageDlg(QStringLiteral("Are you sure you wish to close the Check In window?"), mtConfirmation, mbYesNo)
        != mrYes)
        return;
    if (CloseSteps())
        done(mrOk);
}
