/*
 * Asks whether a booking should be returned before it is due and lets the user move its charge-to
 * date and time. The edits and the three preset buttons work directly on the booking module, not
 * on a copy, so ShowDates() snapshots the two date fields and puts them back unless the result is
 * mrOk. Prepare() records the original moments that the reset button and OKClicked() depend on, so
 * it has to run before either. When the charge-to has moved, OKClicked() asks for a recalculation
 * and records the change as an extension row.
 */
#include "Source/booking-screens/UfrmBookingCheckInDates.h"

#include "Common/uQVExceptions.h"
#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking-screens/uRowFieldsSnapshot.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uCheckInSupport.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/DataSource.h"
#include "ui/DBCtrls.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTimeFormat.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

using namespace BookingScreenControls;
using namespace CheckInSupport;

namespace {

// Called from the constructor's initializer list, so a null owner or one of another class throws
// before any control is created. qobject_cast gives null in both cases.
TCSBOOKING* BookingOf(TComponent* AOwner)
{
    auto* booking = qobject_cast<TCSBOOKING*>(AOwner);
    if (!booking)
        throw EQVException(QStringLiteral("AOwner must be TCSBooking"));
    return booking;
}

QLineEdit* Disabled(QWidget* AParent, const char* AName)
{
    auto* e = new QLineEdit(AParent);
    e->setObjectName(QString::fromLatin1(AName));
    e->setEnabled(false);
    return e;
}

} // namespace

TfrmBookingCheckInDates::TfrmBookingCheckInDates(TComponent* AOwner, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_booking(BookingOf(AOwner))
{
    setObjectName(QStringLiteral("frmBookingCheckInDates"));
    SetCaption(QStringLiteral("Booking Return Dates"));
    auto* outer = new QVBoxLayout(this);
    lblQuestion = new QLabel(this);
    lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    // Unwrapped, so the dialog takes the width its question needs.
    lblQuestion->setWordWrap(false);
    outer->addWidget(lblQuestion);
    TDataSource* booking = Source(this, "dsBooking", m_booking->qryBooking());
    TDataSource* vehicle = Source(this, "dsBookVehicle", m_booking->qryBookVehicle());
    auto* details = new QGroupBox(QStringLiteral("Booking Details"), this);
    auto* grid = new QGridLayout(details);
    grid->addWidget(new QLabel(QStringLiteral("Booking No"), details), 0, 0);
    grid->addWidget(BoundEdit(details, "dedBookingNo", booking, QStringLiteral("Booking No"), true), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Reg No"), details), 0, 2);
    grid->addWidget(BoundEdit(details, "dedRegNo", vehicle, QStringLiteral("CURRENT_REG_NO"), true), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Client Name"), details), 1, 0);
    // The client's name is read once, at construction; unlike the bound edits around it, this one
    // does not follow later changes.
    auto* client = new QLineEdit(m_booking->GetClientName(), details);
    client->setReadOnly(true);
    grid->addWidget(client, 1, 1, 1, 3);
    edOriginalChargeToDate = Disabled(details, "edOriginalChargeToDate");
    edOriginalChargeToTime = Disabled(details, "edOriginalChargeToTime");
    grid->addWidget(new QLabel(QStringLiteral("Original"), details), 2, 0);
    grid->addWidget(edOriginalChargeToDate, 2, 1);
    grid->addWidget(edOriginalChargeToTime, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("New"), details), 3, 0);
    // This edit and the next are bound to the same two fields that ShowDates() snapshots. A
    // further editable field would have to join that snapshot, or Cancel would leave its change in
    // the row.
    grid->addWidget(BoundEdit(details, "dedChargeToDate", booking, QStringLiteral("Required CI Date"), false), 3, 1);
    grid->addWidget(BoundEdit(details, "dedChargeToTime", booking, QStringLiteral("Required CI Time"), false), 3, 2);
    btnNow = NewButton(details, "btnNow", QStringLiteral("Set to Now"));
    btnReturnDateTime = NewButton(details, "btnReturnDateTime", QStringLiteral("Set to Return Date && Time"));
    btnReset = NewButton(details, "btnReset", QStringLiteral("Reset to Original Value"));
    auto* row = new QHBoxLayout;
    for (QWidget* b : {btnNow, btnReturnDateTime, btnReset})
        row->addWidget(b);
    grid->addLayout(row, 4, 0, 1, 4);
    outer->addWidget(details);
    // The return's own figures are kept for the record; the group is not offered.
    auto* ret = new QGroupBox(QStringLiteral("Return Date Time"), this);
    auto* retLayout = new QHBoxLayout(ret);
    edOriginalReturnDate = Disabled(ret, "edOriginalReturnDate");
    edOriginalReturnTime = Disabled(ret, "edOriginalReturnTime");
    retLayout->addWidget(edOriginalReturnDate);
    retLayout->addWidget(edOriginalReturnTime);
    ret->setVisible(false);
    outer->addWidget(ret);
    outer->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = NewButton(this, "btnOK", QStringLiteral("OK"));
    btnCancel = NewButton(this, "btnCancel", QStringLiteral("Cancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);
    connect(btnNow, &TQuorvelButton::Click, this, [this] { ShowingFailure([this] { SetChargeToNow(); }); });
    connect(btnReturnDateTime, &TQuorvelButton::Click, this,
            [this] { ShowingFailure([this] { SetChargeToReturn(); }); });
    connect(btnReset, &TQuorvelButton::Click, this, [this] { ShowingFailure([this] { ResetChargeTo(); }); });
    connect(btnOK, &TQuorvelButton::Click, this, [this] { ShowingFailure([this] { OKClicked(); }); });
    connect(btnCancel, &TQuorvelButton::Click, this, [this] { SetModalResult(mrCancel); });
}

// Fills in what depends on the booking's current state, apart from the bound edits. Going to the
// first vehicle makes dedRegNo show that vehicle's registration. The question quotes the return
// moment, while the "Original" row shows the charge-to moment; the two are read separately and may
// differ.
void TfrmBookingCheckInDates::Prepare()
{
    m_booking->GotoFirstBookVehicle();
    m_originalReturn = m_booking->GetReturnDateTime();
    m_originalChargeTo = m_booking->GetChargeToDateTime();
    const QString date = QStringLiteral("dd/mm/yyyy");
    // Minutes are "nn" because "mm" means the month in these formats: 5 March 2024 at 14:07 gives
    // "05/03/2024" and "14:07".
    const QString time = QStringLiteral("hh:nn");
    edOriginalReturnDate->setText(FormatDateTime(date, m_originalReturn));
    edOriginalReturnTime->setText(FormatDateTime(time, m_originalReturn));
    edOriginalChargeToDate->setText(FormatDateTime(date, m_originalChargeTo));
    edOriginalChargeToTime->setText(FormatDateTime(time, m_originalChargeTo));
    lblQuestion->setText(QStringLiteral("This Booking is not due for Return until ")
                         + FormatDateTime(date, m_originalReturn) + QStringLiteral(" at ")
                         + FormatDateTime(time, m_originalReturn)
                         + QStringLiteral(".\nAre you sure you wish to Return it now ?"));
    // The unwrapped question sets the width, so the size can only be worked out once its text is
    // in place.
    adjustSize();
}

// The snapshot must be taken before ShowModal(), since the bound edits can change the row as soon
// as the dialog is open. It covers only these two fields.
int TfrmBookingCheckInDates::ShowDates()
{
    Prepare();
    // Cancel or the close box leaves the row as the dialog found it.
    const TRowFieldsSnapshot before(m_booking->qryBooking(),
                                    {QStringLiteral("Required CI Date"), QStringLiteral("Required CI Time")});
    const int result = ShowModal();
    if (result != mrOk)
        before.Restore();
    return result;
}

// The charge period may not end before it starts, so an earlier moment is raised to the
// charge-from. With a charge-from of 14:00 and a clock at 09:30 on the same day, the charge-to
// becomes 14:00; at 16:00 it becomes 16:00. The time comes from the booking's own clock, the one
// that also stamps the extension row.
void TfrmBookingCheckInDates::SetChargeToNow()
{
    const TDateTime now = m_booking->Clock();
    const TDateTime from = m_booking->GetChargeFromDateTime();
    m_booking->SetChargeToDateTime(now.Value() < from.Value() ? from : now);
}

// Applies the same lower limit as SetChargeToNow(), but starts from the booking's return moment as
// it stands at the click, not from the copy Prepare() took.
void TfrmBookingCheckInDates::SetChargeToReturn()
{
    const TDateTime back = m_booking->GetReturnDateTime();
    const TDateTime from = m_booking->GetChargeFromDateTime();
    m_booking->SetChargeToDateTime(back.Value() < from.Value() ? from : back);
}

// Puts back the moment Prepare() recorded, exactly as it was and without the charge-from limit.
void TfrmBookingCheckInDates::ResetChargeTo()
{
    m_booking->SetChargeToDateTime(m_originalChargeTo);
}

// AFrom and ATo are the old and the new charge-to, not the start and end of the hire. The
// extensions are opened first because the row is appended to that dataset, and the moments are
// written as text through DateTimeToStr.
void TfrmBookingCheckInDates::AddExtensionRow(const QString& ANotes, TDateTime AFrom, TDateTime ATo)
{
    m_booking->OpenBookingExtensions(false);
    TDataSet* rows = m_booking->qryBKExtension();
    rows->Append();
    rows->FieldByName(QStringLiteral("ExtensionNo"))->SetAsString(m_booking->GetNextID());
    rows->FieldByName(QStringLiteral("Booking No"))->SetAsString(m_booking->GetBookingNo());
    rows->FieldByName(QStringLiteral("ExtendedAtDT"))->SetAsString(DateTimeToStr(m_booking->Clock()));
    rows->FieldByName(QStringLiteral("ExtendedFromDT"))->SetAsString(DateTimeToStr(AFrom));
    rows->FieldByName(QStringLiteral("ExtendedToDT"))->SetAsString(DateTimeToStr(ATo));
    rows->FieldByName(QStringLiteral("Notes"))->SetAsString(ANotes);
    rows->Post();
}

void TfrmBookingCheckInDates::OKClicked()
{
    const TDateTime original = m_originalChargeTo;
    // Despite its name this is the charge-to as the user leaves it, not the current time.
    const TDateTime now = m_booking->GetChargeToDateTime();
    // Whole minutes: 23:59 stands for the day's last second.
    const auto minute = [](TDateTime AMoment) { return std::llround(AMoment.Value() * 86400.0) / 60; };
    // An unchanged charge-to still closes with mrOk, but without a recalculation or an extension
    // row. Moving it and then resetting it counts as unchanged too, since only the final value is
    // compared.
    if (minute(now) != minute(original)) {
        m_booking->SetPendingRecalc(true);
        AddExtensionRow(QStringLiteral("System Adjustment at end of hire"), original, now);
    }
    SetModalResult(mrOk);
}
