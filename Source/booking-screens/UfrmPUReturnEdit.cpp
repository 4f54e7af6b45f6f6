/*
 * Edits two moments that are each split over a date picker and a time field. ShowMoment and
 * ReadMoment convert between the split form and a single day number whose fraction is the time of
 * day. The form keeps its own copies, which change on OK only after the order of the two moments
 * is checked. TPUReturnEditDialog wraps this for callers and writes their values back only when
 * the form ended with OK.
 */
#include "Source/booking-screens/UfrmPUReturnEdit.h"

#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/controls/uQuorvelButton.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

using namespace BookingScreenControls;

namespace {

// The whole part of the value is the day and the fraction is the time: 45000.75 shows day 45000
// and 0.75 * 86400000 = 64800000 ms, which is 18:00. Rounding matters because a fraction stored a
// hair too low would otherwise be cut to the minute before.
void ShowMoment(TDateTimePicker* ADate, QTimeEdit* ATime, TDateTime AMoment)
{
    const double day = std::floor(AMoment.Value());
    ADate->SetDateValue(day);
    ATime->setTime(QTime(0, 0).addMSecs(int(std::llround((AMoment.Value() - day) * 86400000.0))));
}

// The reverse of ShowMoment: 18:00 is 64800000 ms and adds 0.75 to the day. Taking the floor of
// the date drops any time the picker may carry, so it is not counted twice.
TDateTime ReadMoment(TDateTimePicker* ADate, QTimeEdit* ATime)
{
    return TDateTime(std::floor(ADate->DateValue()) + ATime->time().msecsSinceStartOfDay() / 86400000.0);
}

} // namespace

TfrmPUReturnEdit::TfrmPUReturnEdit(QWidget* AParent) : TfrmBaseFormClass(AParent)
{
    setObjectName(QStringLiteral("frmPUReturnEdit"));
    SetCaption(QStringLiteral("PU & Return Edit"));
    dtPickupDate = new TDateTimePicker(this);
    dtPickupDate->setObjectName(QStringLiteral("dtPickupDate"));
    dtReturnDate = new TDateTimePicker(this);
    dtReturnDate->setObjectName(QStringLiteral("dtReturnDate"));
    edtPickupTime = new QTimeEdit(this);
    edtPickupTime->setObjectName(QStringLiteral("edtPickupTime"));
    edtReturnTime = new QTimeEdit(this);
    edtReturnTime->setObjectName(QStringLiteral("edtReturnTime"));
    for (QTimeEdit* edit : {edtPickupTime, edtReturnTime})
        edit->setDisplayFormat(QStringLiteral("HH:mm"));
    btnOK = NewButton(this, "btnOK", QStringLiteral("OK"));
    btnCancel = NewButton(this, "btnCancel", QStringLiteral("Cancel"));
    btnOK->setDefault(true);
    auto* grid = new QGridLayout();
    grid->addWidget(new QLabel(QStringLiteral("Date"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Time"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Pick Up"), this), 1, 0);
    grid->addWidget(dtPickupDate, 1, 1);
    grid->addWidget(edtPickupTime, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Return"), this), 2, 0);
    grid->addWidget(dtReturnDate, 2, 1);
    grid->addWidget(edtReturnTime, 2, 2);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(340, 130);
    connect(btnOK, &TQuorvelButton::Click, this, &TfrmPUReturnEdit::OK);
    connect(btnCancel, &TQuorvelButton::Click, this, [this] { SetModalResult(mrCancel); });
}

// The moment is stored as well as shown, so the getter returns exactly what was passed in until OK
// replaces it with the edited value.
void TfrmPUReturnEdit::SetPickupDateTime(TDateTime AMoment)
{
    m_pickup = AMoment;
    ShowMoment(dtPickupDate, edtPickupTime, AMoment);
}

void TfrmPUReturnEdit::SetReturnDateTime(TDateTime AMoment)
{
    m_return = AMoment;
    ShowMoment(dtReturnDate, edtReturnTime, AMoment);
}

void TfrmPUReturnEdit::OK()
{
    const TDateTime pickup = ReadMoment(dtPickupDate, edtPickupTime);
    const TDateTime back = ReadMoment(dtReturnDate, edtReturnTime);
    // Only an earlier return is refused; a return equal to the pick-up passes. On refusal neither
    // stored moment has changed and the window stays open with the user's entries.
    if (back.Value() < pickup.Value()) {
        MessageDlg(QStringLiteral("Return Date/Time cannot be before the Pickup Date/Time"), mtError, {mbOK});
        return;
    }
    m_pickup = pickup;
    m_return = back;
    SetModalResult(mrOk);
}

// The single instance is created on the first call and lives until the program ends, so callers
// must not delete it.
TPUReturnEditDialog* TPUReturnEditDialog::GetInstance()
{
    static TPUReturnEditDialog instance;
    return &instance;
}

bool TPUReturnEditDialog::EditPickupAndReturn(TDateTime& APickup, TDateTime& AReturn)
{
    TfrmPUReturnEdit window;
    window.SetPickupDateTime(APickup);
    window.SetReturnDateTime(AReturn);
    // Any result but OK leaves both of the caller's values untouched, and false tells the caller
    // there is nothing to write back.
    if (window.ShowModal() != mrOk)
        return false;
    APickup = window.PickupDateTime();
    AReturn = window.ReturnDateTime();
    return true;
}
