/*
 * Turns edits of a booking's hire period, day count, grace minutes and charge group into writes on
 * the booking row and the first vehicle's row, and then into a new price. Wire connects the
 * controls to the handlers; the date, time, days and group handlers compare with m_onEntry, the
 * value held when the control gained focus, to tell a change from a mere visit. Handlers that
 * affect the price post their rows first and then call MarkRecalcPending, which prices at once or
 * leaves the work waiting for the Recalc button. Separately, the state pass decides from status,
 * tariff system and layout which controls are open.
 */
#include "Source/booking-screens/uBookingDatesRegion.h"

#include "ClientCommon/UdmSecurity.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/booking-screens/uBookingWindow.h"
#include "Source/booking-screens/fCreateBooking.h"
#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/controls/uQuorvelDBCheckBox.h"
#include "Source/tariffs/uTariffManager.h"
#include "memtable/FieldAccess.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/Dialogs.h"
#include "ui/LayoutGroups.h"
#include "vcl/DateTimeFormat.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>

#include <cmath>

using namespace BookingScreenControls;

namespace {

// Gives null when there is no configuration manager. Callers test the pointer before reading a
// setting, so a missing configuration behaves like a setting that is off.
TBookingConfigGroup* BookingSettings()
{
    TQuorvelConfigManager* config = QuorvelConfigManager();
    return config ? config->BookingConfigGroup() : nullptr;
}

// Edit is skipped for a row already in edit or insert state, so values set earlier in that state
// are kept and an inserted row stays an insert. Callers use it before setting a field and follow
// it with Post.
void EditRow(TDataSet* ARow)
{
    if (ARow->State() != dsEdit && ARow->State() != dsInsert)
        ARow->Edit();
}

// A TDateTime holds the day in its whole part and the time in its fraction, so the floor of
// 45000.75 (18:00) is 45000.0, midnight of the same day.
double WholeDay(TDateTime AValue)
{
    return std::floor(AValue.Value());
}

// A typed time: empty is now, "23:59" the last second of the day.
TDateTime TypedTime(const QString& AText)
{
    if (AText.trimmed().isEmpty())
        return TDateTime(Now().Value() - WholeDay(Now()));
    // The parsed value may carry a day part. Taking it off leaves a pure fraction, 0.25 for
    // "06:00", which callers can add to any whole day.
    const TDateTime t = TfrmBaseFormClass::StrToTimeOrDefault(AText);
    return TDateTime(t.Value() - WholeDay(t));
}

} // namespace

// The range here repeats the test in GraceMinutesLeft, so the two must change together. The upper
// limit is one minute short of 25 hours: 25 * 60 - 1 = 1499.
const QString TBookingDatesRegion::GraceMinutesMessage = QStringLiteral("Grace Minutes must be between 0 and 1499");

// Hands out a reference to one function object shared by the whole program, built on the first
// call. Assigning through the reference replaces the check for each booking window. The default
// refuses when there is no security object.
TBookingDatesRegion::TGroupRight& TBookingDatesRegion::GroupRight()
{
    static TGroupRight right = [](const QString& ABookingNo, const QString& AMessage) {
        TdmSecurity* security = GetSecurity();
        if (!security)
            return false;
        const QString site = TdmSecurity::CurrentSite()();
        return security->CheckSecurityItem(QStringLiteral("95"), site, AMessage,
                                           QStringLiteral("Booking/GroupChargedChanged"), ABookingNo, site, false,
                                           false, false);
    };
    return right;
}

// Replaceable in the same way as GroupRight. It also answers false without a security object,
// which PossibleExtensionClicked treats as a silent refusal, because no message comes with it.
TBookingDatesRegion::TPossibleExtensionRight& TBookingDatesRegion::PossibleExtensionRight()
{
    static TPossibleExtensionRight right = [](const QString& ABookingNo) {
        TdmSecurity* security = GetSecurity();
        if (!security)
            return false;
        const QString site = TdmSecurity::CurrentSite()();
        return security->CheckSecurityItem(
            QStringLiteral("frmBooking.PossibleExtension"), site, QStringLiteral("Poss Ext"), QStringLiteral("Booking"),
            ABookingNo, site, false, false, false, QStringLiteral("Booking/Rental :"), QStringLiteral("Poss Ext"));
    };
    return right;
}

// The region is a QObject child of the window and is deleted with it. Wire uses the window's
// controls straight away, so they must exist before the region is created.
TBookingDatesRegion::TBookingDatesRegion(TBookingWindow* AWindow)
    : QObject(AWindow), m_window(AWindow), m_booking(AWindow->Booking())
{
    Wire();
}

// Drops each minus sign in the text, not just a leading one, so "-7" reaches the parser as "7".
// The start is cut to its whole day, which keeps its time of day out of the result.
bool TBookingDatesRegion::ChargeToFromDaysText(const QString& AText, TDateTime AFrom, TDateTime& ATo)
{
    // The quick new booking reads the same days text; here a negative count is a positive one.
    return TfrmCreateBooking::ToDateFromDaysText(QString(AText).remove(u'-'), TDateTime(WholeDay(AFrom)), ATo);
}

void TBookingDatesRegion::Wire()
{
    TBookingWindow* w = m_window;
    // Focus entering one of these controls records its value in m_onEntry. The exit handlers need
    // that value to notice a change or to put back refused input.
    for (QWidget* edit : {static_cast<QWidget*>(w->dedChargeFrom), static_cast<QWidget*>(w->dedChargeTo),
                          static_cast<QWidget*>(w->dedPickUp), static_cast<QWidget*>(w->dedReturn),
                          static_cast<QWidget*>(w->edtChargeFromTime), static_cast<QWidget*>(w->edtChargeToTime),
                          static_cast<QWidget*>(w->edtPickUpTime), static_cast<QWidget*>(w->edtReturnTime),
                          static_cast<QWidget*>(w->edNoOfDays), static_cast<QWidget*>(w->dedGraceMinutes),
                          static_cast<QWidget*>(w->cbGroup)})
        edit->installEventFilter(this);
    // Qt emits editingFinished on Return as well as on loss of focus, so one visit to an edit can
    // run its handler twice. Handlers have to tolerate this.
    const auto onExit = [this](QLineEdit* AEdit, std::function<void()> AHandler) {
        // Handlers refuse input by throwing, and Qt does not support an exception leaving a slot,
        // so they are called through ShowingFailure and not directly from the connection.
        connect(AEdit, &QLineEdit::editingFinished, this, [this, AHandler] { ShowingFailure(AHandler); });
    };
    onExit(w->dedChargeFrom, [this] { ChargeDateLeft(false); });
    onExit(w->dedChargeTo, [this] { ChargeDateLeft(true); });
    onExit(w->edtChargeFromTime, [this] { ChargeTimeLeft(false); });
    onExit(w->edtChargeToTime, [this] { ChargeTimeLeft(true); });
    onExit(w->dedPickUp, [this] { VehicleDateLeft(false); });
    onExit(w->dedReturn, [this] { VehicleDateLeft(true); });
    onExit(w->edtPickUpTime, [this] { VehicleTimeLeft(false); });
    onExit(w->edtReturnTime, [this] { VehicleTimeLeft(true); });
    onExit(w->edNoOfDays, [this] { DaysLeft(); });
    onExit(w->dedGraceMinutes, [this] { GraceMinutesLeft(); });
    onExit(w->dedDepositRequired, [this] { m_window->RefreshBalance(); });
    // The textEdited signal comes from typing and not from setText. When RecalcNoOfDays or
    // DaysTyped rewrites the edit, DaysTyped is therefore not entered again.
    connect(w->edNoOfDays, &QLineEdit::textEdited, this,
            [this](const QString& AText) { ShowingFailure([this, AText] { DaysTyped(AText); }); });
    // The activated signal follows a user's pick, even of the item already shown. GroupChosen
    // filters out the pick that changes nothing.
    connect(w->cbGroup, QOverload<int>::of(&QComboBox::activated), this,
            [this] { ShowingFailure([this] { GroupChosen(); }); });
    connect(w->chkUseGraceDays, &QCheckBox::clicked, this, [this] { ShowingFailure([this] { UseGraceDaysLeft(); }); });
    // Whether the hirer drives changes the driver charges.
    connect(w->chkClientNotDriver, &QCheckBox::clicked, this,
            [this] { ShowingFailure([this] { MarkRecalcPending(); }); });
    connect(w->btnRecalc, &TQuorvelButton::Click, this, [this] { ShowingFailure([this] { RecalcIfPending(); }); });
    connect(w->btnChargeDetails, &TQuorvelButton::Click, this, [this] { ShowingFailure([this] { ChargeDetails(); }); });
    // This button and the Refresh button below may be absent from the window, hence the null
    // tests. UpdateFixAll and HotKeyPressed test btnFixAll again for the same reason.
    if (w->btnFixAll)
        connect(w->btnFixAll, &TQuorvelButton::Click, this, [this] { ShowingFailure([this] { FixAll(); }); });
    if (w->btnRefresh)
        connect(w->btnRefresh, &TQuorvelButton::Click, this,
                [this] { ShowingFailure([this] { RefreshFromPortal(); }); });
    w->chkPossibleExtension->SetDataSource(w->dsVehicles);
    w->chkPossibleExtension->SetDataField(QStringLiteral("Possible Extension"));
    connect(w->chkPossibleExtension, &QCheckBox::clicked, this,
            [this] { ShowingFailure([this] { PossibleExtensionClicked(); }); });
    // The hot key is seen whichever control of the window has the focus.
    qApp->installEventFilter(this);
    // Looked up once while wiring and copied into the click handler. An empty result hides the
    // button, so there is no click with nothing to start. The detached process can outlive the
    // application.
    const QString calculator = CalculatorProgram();
    w->btnCalculator->setVisible(!calculator.isEmpty());
    connect(w->btnCalculator, &TQuorvelButton::Click, this, [calculator] { QProcess::startDetached(calculator, {}); });
}

// Observes events without consuming them: the base class result is returned, so each key and focus
// change still reaches its target. The filter also sits on the application object, so events of
// other windows pass through here too.
bool TBookingDatesRegion::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::KeyPress || AEvent->type() == QEvent::KeyRelease) {
        auto* widget = qobject_cast<QWidget*>(AWatched);
        auto* key = static_cast<QKeyEvent*>(AEvent);
        // Keys typed in another window must not count towards this window's hot key. Auto-repeat
        // is ignored so that holding a key down is one press and does not trigger the button again
        // and again.
        if (widget && widget->window() == m_window && !key->isAutoRepeat()) {
            if (AEvent->type() == QEvent::KeyPress)
                HotKeyPressed(key->key(), key->modifiers());
            else
                HotKeyReleased(key->key());
        }
    }
    // Records the baseline that the handlers compare with later. For the group it is the dataset
    // field and not the combo's text, because GroupChosen reads the same field for the new value.
    if (AEvent->type() == QEvent::FocusIn) {
        if (auto* edit = qobject_cast<QLineEdit*>(AWatched))
            m_onEntry[AWatched] = edit->text();
        else if (AWatched == m_window->cbGroup)
            m_onEntry[AWatched] = FieldText(m_booking->qryBooking(), QStringLiteral("Required Group")).trimmed();
    }
    return QObject::eventFilter(AWatched, AEvent);
}

// ---------------------------------------------------------------- recalculation

void TBookingDatesRegion::ShowRecalcState()
{
    // The Recalc button is visible and enabled exactly while the booking reports a pending
    // recalculation, so this must run again after each change of that flag.
    const bool pending = m_booking->GetIsRecalcPending();
    m_window->btnRecalc->setVisible(pending);
    m_window->btnRecalc->setEnabled(pending);
    // The classic layout keeps the financials in reach while a recalculation waits.
    if (m_window->ClassicLayout())
        return;
    // Outside the classic layout the deposit, gross total and balance are locked while the price
    // is out of date. ClearRecalcPending opens them again through this same method.
    for (QWidget* w : {static_cast<QWidget*>(m_window->dedDepositRequired),
                       static_cast<QWidget*>(m_window->dedGrossTotal), static_cast<QWidget*>(m_window->edtBalance)})
        w->setEnabled(!pending);
}

// The flag is set first because RecalcIfPending does nothing without it. With a tariff system
// other than 2 and outside the classic layout, the quote runs before this returns and the flag is
// down again; in the other cases it stays up and the Recalc button appears.
void TBookingDatesRegion::MarkRecalcPending()
{
    m_booking->SetPendingRecalc(true);
    ShowRecalcState();
    // The classic layout only marks: "Recalc !" and the actions that need the price run it.
    if (m_booking->GetTariffSystem() != 2 && !m_window->ClassicLayout())
        RecalcIfPending();
}

// Does nothing when no recalculation waits, so an action that needs a current price can call it
// unconditionally, as ChargeDetails and FixAll do.
void TBookingDatesRegion::RecalcIfPending()
{
    if (!m_booking->GetIsRecalcPending())
        return;
    m_booking->RecalcQuote(false, true, false, TDateTime());
    m_window->RefreshBalance();
    // Cleared last: if the quote or the balance refresh throws, the recalculation stays pending
    // and can be tried again.
    ClearRecalcPending();
}

// Takes the flag down without pricing anything. A caller that has not just run the quote thereby
// discards the outstanding recalculation.
void TBookingDatesRegion::ClearRecalcPending()
{
    m_booking->SetPendingRecalc(false);
    ShowRecalcState();
}

// Counts the days again from the stored dates and the typed times, then writes the result to both
// the edit and the booking row. The dates come from the dataset, so a handler that changes one has
// to post it before calling this.
void TBookingDatesRegion::RecalcNoOfDays()
{
    TDataSet* booking = m_booking->qryBooking();
    const auto moment = [&](const char* ADate, QLineEdit* ATime) {
        TField* date = booking->FieldByName(QString::fromLatin1(ADate));
        // A null date counts as day 0, leaving just the time in the sum.
        const double day = date->IsNull() ? 0 : WholeDay(date->AsDateTime());
        // An empty time is midnight in this count and not the current time. Day 45000 with "06:00"
        // gives 45000.25, and with an empty edit 45000.0.
        const TDateTime time = ATime->text().trimmed().isEmpty() ? TDateTime(0) : TypedTime(ATime->text());
        return TDateTime(day + time.Value());
    };
    const TDateTime from = moment("Required CO Date", m_window->edtChargeFromTime);
    const TDateTime to = moment("Required CI Date", m_window->edtChargeToTime);
    const int days = TTariffManager::GetInstance()->CalculateChargeableDays(
        FieldInt(booking, QStringLiteral("GRACE_MINUTES")), m_booking->GetTrimmedClientNo(), from, to);
    m_window->edNoOfDays->setText(QString::number(days));
    EditRow(booking);
    booking->FieldByName(QStringLiteral("NO_OF_DAYS"))->SetAsInteger(days);
    booking->Post();
}

// ---------------------------------------------------------------- dates

TDateTime TBookingDatesRegion::Moment(QWidget* ADate, QWidget* ATime, bool AEmptyDateIsToday) const
{
    // The casts are unchecked: ADate has to be a TDBDateTimeEdit and ATime a QLineEdit.
    auto* date = static_cast<TDBDateTimeEdit*>(ADate);
    // With the flag set, an empty date is today, and through TypedTime an empty time is now, so
    // two empty edits together mean the present moment. Day 45000 with "18:00" gives 45000.75.
    const double day =
        date->text().trimmed().isEmpty() && AEmptyDateIsToday ? WholeDay(Now()) : WholeDay(date->Value());
    return TDateTime(day + TypedTime(static_cast<QLineEdit*>(ATime)->text()).Value());
}

// Compares what the controls show and not what is stored, so it can refuse a period before
// anything is written. Equal moments pass. On one day, from 10:00 to 09:00 compares about
// 45000.375 with 45000.417 and throws.
void TBookingDatesRegion::CheckChargeDates()
{
    if (Moment(m_window->dedChargeTo, m_window->edtChargeToTime, true).Value()
        < Moment(m_window->dedChargeFrom, m_window->edtChargeFromTime, true).Value()) {
        m_window->dedChargeTo->setFocus();
        throw EQVException(QStringLiteral("Charge To Date/Time cannot be before the Charge From Date/Time"));
    }
}

// Applies the same rule to the vehicle's own period. The charge period is not consulted, so the
// two can differ as long as each runs forwards.
void TBookingDatesRegion::CheckPickupReturnDates()
{
    if (Moment(m_window->dedReturn, m_window->edtReturnTime, true).Value()
        < Moment(m_window->dedPickUp, m_window->edtPickUpTime, true).Value()) {
        m_window->dedReturn->setFocus();
        throw EQVException(QStringLiteral("Return Date/Time cannot be before the Pickup Date/Time"));
    }
}

// A charge date also sets the matching date of the first vehicle, whereas VehicleDateLeft never
// writes back to the booking. The steps are check, booking row, vehicle row, then day count and
// price if the text changed.
void TBookingDatesRegion::ChargeDateLeft(bool AChargeTo)
{
    TDBDateTimeEdit* edit = AChargeTo ? m_window->dedChargeTo : m_window->dedChargeFrom;
    const QString text = edit->text().trimmed();
    // An empty edit stands for today, the same reading that CheckChargeDates uses, so the day that
    // was checked is the day that gets stored.
    const TDateTime day(text.isEmpty() ? WholeDay(Now()) : WholeDay(edit->Value()));
    TDataSet* booking = m_booking->qryBooking();
    TField* bookingDate =
        booking->FieldByName(AChargeTo ? QStringLiteral("Required CI Date") : QStringLiteral("Required CO Date"));
    // A refused date is written nowhere: the field shows the stored date again, which the
    // edit's own write on leaving then keeps.
    try {
        CheckChargeDates();
    } catch (...) {
        edit->setText(m_onEntry.contains(edit)
                          ? m_onEntry.value(edit)
                          : (bookingDate->IsNull() ? QString() : DateToStr(bookingDate->AsDateTime())));
        throw;
    }
    // Both rows are written before the test for a change, so leaving an untouched edit still
    // stores the whole day in the booking and the vehicle. The early return below saves just the
    // recount and the recalculation.
    EditRow(booking);
    bookingDate->SetAsDateTime(day);
    booking->Post();
    m_booking->GotoFirstBookVehicle();
    TDataSet* vehicle = m_booking->qryBookVehicle();
    EditRow(vehicle);
    vehicle->FieldByName(AChargeTo ? QStringLiteral("ReturnDate") : QStringLiteral("PUDate"))->SetAsDateTime(day);
    vehicle->Post();
    // Empty text is not accepted as unchanged, because it means today and so may differ from the
    // date last priced.
    if (!text.isEmpty() && text == m_onEntry.value(edit))
        return;
    m_onEntry[edit] = text;
    if (AChargeTo)
        m_booking->CalcExpectedMileage();
    // The recount comes before the mark because marking may run the quote immediately, and the
    // booking row should hold the new number of days by then.
    RecalcNoOfDays();
    MarkRecalcPending();
}

// The period is checked before the test for a change, so leaving an untouched time edit still
// throws while the charge period runs backwards.
void TBookingDatesRegion::ChargeTimeLeft(bool AChargeTo)
{
    CheckChargeDates();
    QLineEdit* edit = AChargeTo ? m_window->edtChargeToTime : m_window->edtChargeFromTime;
    if (edit->text() == m_onEntry.value(edit))
        return;
    m_onEntry[edit] = edit->text();
    const QString stored = TimeToStr(TypedTime(edit->text()));
    TDataSet* booking = m_booking->qryBooking();
    EditRow(booking);
    booking->FieldByName(AChargeTo ? QStringLiteral("Required CI Time") : QStringLiteral("Required CO Time"))
        ->SetAsString(stored);
    booking->Post();
    (AChargeTo ? m_window->edtReturnTime : m_window->edtPickUpTime)->setText(edit->text());
    // Setting the vehicle edit's text from code does not emit editingFinished, so VehicleTimeLeft
    // does not run. The first vehicle's row has to be written here.
    m_booking->GotoFirstBookVehicle();
    TDataSet* vehicle = m_booking->qryBookVehicle();
    EditRow(vehicle);
    vehicle->FieldByName(AChargeTo ? QStringLiteral("ReturnTime") : QStringLiteral("PUTime"))->SetAsString(stored);
    vehicle->Post();
    RecalcNoOfDays();
    MarkRecalcPending();
}

// Writes the vehicle row and nothing else: the number of days and the pending flag stay as they
// are, because both follow the charge period.
void TBookingDatesRegion::VehicleDateLeft(bool AReturn)
{
    CheckPickupReturnDates();
    TDBDateTimeEdit* edit = AReturn ? m_window->dedReturn : m_window->dedPickUp;
    const QString text = edit->text().trimmed();
    // An empty date goes on to be stored as today, even if the edit was empty on entry.
    if (!text.isEmpty() && text == m_onEntry.value(edit))
        return;
    m_onEntry[edit] = text;
    m_booking->GotoFirstBookVehicle();
    TDataSet* vehicle = m_booking->qryBookVehicle();
    EditRow(vehicle);
    vehicle->FieldByName(AReturn ? QStringLiteral("ReturnDate") : QStringLiteral("PUDate"))
        ->SetAsDateTime(TDateTime(text.isEmpty() ? WholeDay(Now()) : WholeDay(edit->Value())));
    vehicle->Post();
}

// Works like VehicleDateLeft with one difference: an edit that was empty on entry and still is
// counts as unchanged, so nothing is stored for it.
void TBookingDatesRegion::VehicleTimeLeft(bool AReturn)
{
    CheckPickupReturnDates();
    QLineEdit* edit = AReturn ? m_window->edtReturnTime : m_window->edtPickUpTime;
    if (edit->text() == m_onEntry.value(edit))
        return;
    m_onEntry[edit] = edit->text();
    m_booking->GotoFirstBookVehicle();
    TDataSet* vehicle = m_booking->qryBookVehicle();
    EditRow(vehicle);
    vehicle->FieldByName(AReturn ? QStringLiteral("ReturnTime") : QStringLiteral("PUTime"))
        ->SetAsString(TimeToStr(TypedTime(edit->text())));
    vehicle->Post();
}

// Runs on each keystroke and moves the charge-to date and the first vehicle's return date. Typing
// "14" first stores the date for "1" and then the one for "14". The recount and the price wait for
// DaysLeft.
void TBookingDatesRegion::DaysTyped(const QString& AText)
{
    TDataSet* booking = m_booking->qryBooking();
    TDateTime to;
    const TDateTime from = booking->FieldByName(QStringLiteral("Required CO Date"))->AsDateTime();
    // The classic layout takes a negative count as it is typed.
    const bool named = m_window->ClassicLayout()
                           ? TfrmCreateBooking::ToDateFromDaysText(AText, TDateTime(WholeDay(from)), to)
                           : ChargeToFromDaysText(AText, from, to);
    // Text that does not name a period yet leaves the rows alone, so a half-typed entry is no
    // error.
    if (!named)
        return;
    if (to.Value() < WholeDay(from)) {
        // A count that ends before the charge-from is refused; the field shows the days again.
        m_window->edNoOfDays->setText(m_onEntry.contains(m_window->edNoOfDays)
                                          ? m_onEntry.value(m_window->edNoOfDays)
                                          : QString::number(FieldInt(booking, QStringLiteral("NO_OF_DAYS"))));
        throw EQVException(QStringLiteral("Charge To Date/Time cannot be before the Charge From Date/Time"));
    }
    // RecalcNoOfDays is not called from here, since it would replace the text under the user's
    // cursor.
    EditRow(booking);
    booking->FieldByName(QStringLiteral("Required CI Date"))->SetAsDateTime(to);
    booking->Post();
    m_booking->GotoFirstBookVehicle();
    TDataSet* vehicle = m_booking->qryBookVehicle();
    EditRow(vehicle);
    vehicle->FieldByName(QStringLiteral("ReturnDate"))->SetAsDateTime(to);
    vehicle->Post();
    m_booking->CalcExpectedMileage();
}

// The recount replaces what was typed by the plain number worked out from the dates and times, so
// a text such as "2W" does not stay in the edit.
void TBookingDatesRegion::DaysLeft()
{
    QLineEdit* edit = m_window->edNoOfDays;
    // The classic layout recounts and marks on each exit, changed or not.
    if (edit->text() == m_onEntry.value(edit) && !m_window->ClassicLayout())
        return;
    RecalcNoOfDays();
    // Taken after the recount, so that the baseline is the rewritten number. With the typed text
    // as baseline, the next exit would look like a change.
    m_onEntry[edit] = edit->text();
    MarkRecalcPending();
}

// ---------------------------------------------------------------- group, grace and buttons

void TBookingDatesRegion::GroupChosen()
{
    // The booking row is expected to hold the newly chosen group already, so a refusal has to
    // write the previous one back.
    TDataSet* booking = m_booking->qryBooking();
    const QString previous = m_onEntry.value(m_window->cbGroup);
    const QString chosen = FieldText(booking, QStringLiteral("Required Group")).trimmed();
    if (chosen == previous.trimmed())
        return;
    const QString message = QStringLiteral("Group changed from '%1' to '%2'").arg(previous.trimmed(), chosen);
    bool allowed = false;
    QString refusal;
    // The check can refuse in two ways, by returning false or by throwing. Both leave allowed
    // false and lead to the same restore; the thrown one also supplies a message to show.
    try {
        allowed = GroupRight()(m_booking->GetBookingNo(), message);
    } catch (const Exception& e) {
        refusal = e.Message();
    }
    if (!allowed) {
        // The old group is posted before the dialog opens, so the row does not hold the refused
        // group while the user reads the message.
        EditRow(booking);
        booking->FieldByName(QStringLiteral("Required Group"))->SetAsString(previous);
        booking->Post();
        if (!refusal.isEmpty())
            MessageDlg(refusal, mtError, {mbOK});
        return;
    }
    // The accepted group becomes the baseline, so picking it again returns early without another
    // rights check.
    m_onEntry[m_window->cbGroup] = chosen;
    MarkRecalcPending();
    m_booking->ForceQuoteRecreate();
    m_booking->BuildSummaryDataSet();
}

void TBookingDatesRegion::GraceMinutesLeft()
{
    QLineEdit* edit = m_window->dedGraceMinutes;
    bool ok = false;
    const int minutes = edit->text().trimmed().toInt(&ok);
    // Both limits are allowed: 0 and 1499 pass, 1500 does not. Empty text fails the conversion to
    // a number and is refused as well.
    if (!ok || minutes < 0 || minutes > 1499) {
        // The value from entry goes back into both the row and the edit: 30 changed to 1500
        // becomes 30 again. If the entry text was not a number, 0 is used.
        bool entryOk = false;
        const int before = m_onEntry.value(edit).trimmed().toInt(&entryOk);
        TDataSet* booking = m_booking->qryBooking();
        EditRow(booking);
        booking->FieldByName(QStringLiteral("GRACE_MINUTES"))->SetAsInteger(entryOk ? before : 0);
        booking->Post();
        edit->setText(QString::number(entryOk ? before : 0));
        throw EQVException(GraceMinutesMessage);
    }
    TDataSet* booking = m_booking->qryBooking();
    EditRow(booking);
    booking->FieldByName(QStringLiteral("GRACE_MINUTES"))->SetAsInteger(minutes);
    booking->Post();
    // The minutes are posted even when they are the same as before; whether a new price is needed
    // is left to the booking.
    m_booking->RecalcIfGraceMinutesChanged();
    m_window->RefreshBalance();
}

// Prices at once without going through the pending flag, which this method neither tests nor
// clears. Without a client it does nothing.
void TBookingDatesRegion::UseGraceDaysLeft()
{
    if (!m_booking->GetHasClient())
        return;
    m_booking->RecalcQuote(false, true, false, TDateTime());
    m_window->RefreshBalance();
}

// A waiting recalculation is settled first, so the charges are displayed at the current price. The
// balance and summary follow the display so that they include what it changed.
void TBookingDatesRegion::ChargeDetails()
{
    RecalcIfPending();
    m_booking->DisplayCharges();
    m_window->RefreshBalance();
    m_booking->BuildSummaryDataSet();
}

void TBookingDatesRegion::FixAll()
{
    // Any answer other than Yes leaves before the pending recalculation or the totals are touched.
    if (MessageDlg(QStringLiteral("Are you sure you want to run Fix All?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    RecalcIfPending();
    m_booking->FixAllTotals();
    m_window->RefreshBalance();
    m_booking->BuildSummaryDataSet();
}

// The click has already flipped the box when this runs, so the earlier state is the opposite of
// what isChecked returns.
void TBookingDatesRegion::PossibleExtensionClicked()
{
    m_booking->GotoFirstBookVehicle();
    TDataSet* vehicle = m_booking->qryBookVehicle();
    const bool ticked = m_window->chkPossibleExtension->isChecked();
    bool allowed = false;
    QString refusal;
    try {
        allowed = PossibleExtensionRight()(m_booking->GetBookingNo());
    } catch (const Exception& e) {
        refusal = e.Message();
    }
    // A refusal puts the flag back as it was before the click.
    const bool kept = allowed ? ticked : !ticked;
    EditRow(vehicle);
    // The flag is stored as -1 for ticked and 0 for unticked. A refused tick gives kept = false
    // and stores 0; a refused untick stores -1.
    vehicle->FieldByName(QStringLiteral("Possible Extension"))->SetAsInteger(kept ? -1 : 0);
    vehicle->Post();
    if (!allowed) {
        if (!refusal.isEmpty())
            MessageDlg(refusal, mtError, {mbOK});
        return;
    }
    m_booking->SetPossibleExtension(ticked);
}

void TBookingDatesRegion::RefreshFromPortal()
{
    m_booking->RefreshPortalTotals();
    m_window->RefreshBalance();
}

// The order of the two keys does not matter, as each looks at the flag of the other. With Ctrl+Alt
// down, H alone sets m_hHeld; the P that follows finds it set and presses the button.
void TBookingDatesRegion::HotKeyPressed(int AKey, Qt::KeyboardModifiers AModifiers)
{
    if (AKey != Qt::Key_H && AKey != Qt::Key_P)
        return;
    const bool otherHeld = AKey == Qt::Key_H ? m_pHeld : m_hHeld;
    (AKey == Qt::Key_H ? m_hHeld : m_pHeld) = true;
    // Shift and Meta are part of the mask so that holding either one spoils the match: exactly
    // Ctrl and Alt are required.
    const bool ctrlAlt = (AModifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier))
                         == (Qt::ControlModifier | Qt::AltModifier);
    TBookingConfigGroup* settings = BookingSettings();
    if (otherHeld && ctrlAlt && settings && settings->GetBookingAllowFixAll() && m_window->btnFixAll)
        m_window->btnFixAll->click();
}

// Takes no account of modifiers, so a key is also cleared when Ctrl or Alt was let go first.
void TBookingDatesRegion::HotKeyReleased(int AKey)
{
    if (AKey == Qt::Key_H)
        m_hHeld = false;
    else if (AKey == Qt::Key_P)
        m_pHeld = false;
}

// Visibility follows a different setting from the one HotKeyPressed tests, so display and hot key
// are switched independently. The button is enabled once the booking exists.
void TBookingDatesRegion::UpdateFixAll()
{
    if (!m_window->btnFixAll)
        return;
    TBookingConfigGroup* settings = BookingSettings();
    m_window->btnFixAll->setVisible(settings && settings->GetBookingDisplayFixAll());
    m_window->btnFixAll->setEnabled(m_booking->GetBookingExists());
}

// Opens the whole group and then narrows it, with later steps overriding earlier ones, so their
// order is part of the rules. The first matching case of the three in the chain decides.
void TBookingDatesRegion::UpdateClientRequirements()
{
    TBookingWindow* w = m_window;
    TLayoutGroup* group = w->lcgClientRequirements;
    const bool portal = m_booking->GetTariffSystem() == 2;
    // Sets read-only and enabled together. The TDBControl test comes first because a data-bound
    // edit may be a QLineEdit as well, and its read-only state has to go through SetReadOnly.
    const auto setGroupEditable = [&](bool AEditable) {
        for (QWidget* c : group->Controls()) {
            if (auto* db = dynamic_cast<TDBControl*>(c))
                db->SetReadOnly(!AEditable);
            else if (auto* e = qobject_cast<QLineEdit*>(c))
                e->setReadOnly(!AEditable);
            c->setEnabled(AEditable);
        }
    };
    // Makes exceptions to a closed group, so it has to be called after setGroupEditable(false),
    // which would otherwise close these controls again.
    const auto reopen = [](std::initializer_list<QWidget*> AControls) {
        for (QWidget* c : AControls) {
            c->setEnabled(true);
            if (auto* db = dynamic_cast<TDBControl*>(c))
                db->SetReadOnly(false);
            else if (auto* e = qobject_cast<QLineEdit*>(c))
                e->setReadOnly(false);
        }
    };
    if (w->ClassicLayout()) {
        UpdateClientRequirementsClassic();
        return;
    }
    // 1.
    setGroupEditable(true);
    w->btnRefresh->setVisible(portal);
    // Has to follow the opening of the whole group, which would undo it. With tariff system 2 the
    // grace minutes stay locked in each case below.
    w->dedGraceMinutes->setEnabled(!portal);
    const bool checkedIn = m_booking->GetStatus() == u"CHECKED IN";
    TGlobalCC* cache = GlobalCC();
    // Stays false in the first two cases, which locks the charge group there whatever the status.
    bool groupEnabled = false;
    if (m_booking->GetIsKtnBooking() && m_booking->GetIsAccountClient()) {
        // 2.
        setGroupEditable(false);
        // Until check-in the vehicle's dates and times can still be changed, while the charge
        // period stays closed.
        if (!checkedIn)
            reopen({w->dedPickUp, w->edtPickUpTime, w->dedReturn, w->edtReturnTime});
    } else if (m_booking->GetIsCResBooking() && !(cache && cache->ThisSiteIsCRes())) {
        // 3.
        setGroupEditable(false);
        // Narrower than the case before: the vehicle's times reopen, its dates do not. A missing
        // global cache counts as not being the CRes site, so this case then applies.
        if (!checkedIn)
            reopen({w->edtPickUpTime, w->edtReturnTime});
    } else {
        // 4.
        groupEnabled = m_booking->GetStatusIsPreHire();
        // A central booking keeps the group's controls open, yet its charge group is locked unless
        // the status also counts as pre-hire, because groupEnabled was set from that test alone.
        if (!m_booking->GetStatusIsPreHire() && !m_booking->GetStatusIsCentral()) {
            setGroupEditable(false);
            if (m_booking->GetStatusIsDuringHire()) {
                reopen({w->chkPossibleExtension});
                TBookingConfigGroup* settings = BookingSettings();
                // During the hire the charge group can change only if the configuration allows it
                // and GetContractAs returns 1. A missing configuration means no.
                groupEnabled = settings && settings->GetBookingAllowChangeChargeGroupDuringHire()
                               && m_booking->GetContractAs() == 1;
            }
        }
    }
    // Applied after the cases, so that it replaces whatever they did to the combo as a member of
    // the group.
    w->cbGroup->SetReadOnly(!groupEnabled);
    w->cbGroup->setEnabled(groupEnabled);
    // 5.
    if (HasRows(m_booking->qInterimBills())) {
        w->dedChargeFrom->setEnabled(false);
        w->edtChargeFromTime->setEnabled(false);
    }
    // These two stay usable in any status, so they are enabled after the group may have been
    // closed.
    for (TQuorvelButton* b : {w->btnChargeDetails, w->btnCalculator})
        b->setEnabled(true);
    w->btnRefresh->setEnabled(portal);
    // Comes last because the steps above know nothing of the pending flag and may have switched
    // controls that depend on it.
    ShowRecalcState();
}

// Before the hire or on a central booking everything in the group is open. During the hire the
// possible extension tick and the charge group remain, and after the hire neither does.
void TBookingDatesRegion::UpdateClientRequirementsClassic()
{
    TBookingWindow* w = m_window;
    const bool afterHire = m_booking->GetStatusIsAfterHire();
    const bool open = m_booking->GetStatusIsPreHire() || m_booking->GetStatusIsCentral();
    for (QWidget* c : w->lcgClientRequirements->Controls()) {
        if (auto* db = dynamic_cast<TDBControl*>(c))
            db->SetReadOnly(!open);
        else if (auto* e = qobject_cast<QLineEdit*>(c))
            e->setReadOnly(!open);
        c->setEnabled(open);
    }
    if (!open && m_booking->GetStatusIsDuringHire()) {
        w->chkPossibleExtension->setEnabled(true);
        w->chkPossibleExtension->SetReadOnly(false);
    }
    // Depends on the after-hire test alone, so the group stays open during the hire without the
    // setting that the other layout asks for.
    w->cbGroup->SetReadOnly(afterHire);
    w->cbGroup->setEnabled(!afterHire);
    // The lock on the charge start holds here too, and comes after the loop that may have opened
    // both edits.
    if (HasRows(m_booking->qInterimBills())) {
        w->dedChargeFrom->setEnabled(false);
        w->edtChargeFromTime->setEnabled(false);
    }
    for (TQuorvelButton* b : {w->btnChargeDetails, w->btnCalculator})
        b->setEnabled(true);
    ShowRecalcState();
}
