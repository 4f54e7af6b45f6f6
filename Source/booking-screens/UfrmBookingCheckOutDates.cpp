/*
 * Lets the user confirm or change the pick-up of a booking's first vehicle row in a modal dialog.
 * ShowDates calls Prepare, which moves to that row, attaches it to the edits and remembers the
 * pick-up, then takes a snapshot of the two fields and runs the form. The edits and the two set
 * buttons write straight into the booking's dataset, so OK has nothing left to copy, and a result
 * other than OK puts the snapshot back.
 */
#include "Source/booking-screens/UfrmBookingCheckOutDates.h"

#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking-screens/uRowFieldsSnapshot.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uBookingUIManager.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/DataSource.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "vcl/DateTimeFormat.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

using namespace BookingScreenControls;

TfrmBookingCheckOutDates::TfrmBookingCheckOutDates(TComponent* AOwner, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_booking(TBookingUIManager::CheckBookingModule(AOwner))
{
    setObjectName(QStringLiteral("frmBookingCheckOutDates"));
    SetCaption(QStringLiteral("Please confirm the Delivery Time"));
    // Made without a dataset so that the edits below can be bound to it now; Prepare attaches the
    // vehicle dataset once it stands on the first row.
    dsBookVehicle = Source(this, "dsBookVehicle", nullptr);

    auto* box = new QGroupBox(QStringLiteral("Delivery Date Time"), this);
    auto* grid = new QGridLayout(box);
    edtOriginalDate = new QLineEdit(box);
    edtOriginalDate->setObjectName(QStringLiteral("edtOriginalDate"));
    edtOriginalTime = new QLineEdit(box);
    edtOriginalTime->setObjectName(QStringLiteral("edtOriginalTime"));
    for (QLineEdit* e : {edtOriginalDate, edtOriginalTime})
        e->setEnabled(false);
    dedNewDate = new TDBDateTimeEdit(box, dtkDate);
    dedNewDate->setObjectName(QStringLiteral("dedNewDate"));
    dedNewDate->SetDataSource(dsBookVehicle);
    dedNewDate->SetDataField(QStringLiteral("PUDate"));
    dedNewTime = BoundEdit(box, "dedNewTime", dsBookVehicle, QStringLiteral("PUTime"), false);
    grid->addWidget(new QLabel(QStringLiteral("Original"), box), 0, 0);
    grid->addWidget(edtOriginalDate, 0, 1);
    grid->addWidget(edtOriginalTime, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("New"), box), 1, 0);
    grid->addWidget(dedNewDate, 1, 1);
    grid->addWidget(dedNewTime, 1, 2);

    const auto button = [this](const char* AName, const QString& ACaption) { return NewButton(this, AName, ACaption); };
    btnSetToNow = button("btnSetToNow", QStringLiteral("Set to Now"));
    btnReset = button("btnReset", QStringLiteral("Reset to Original Value"));
    btnOK = button("btnOK", QStringLiteral("OK"));
    btnCancel = button("btnCancel", QStringLiteral("Cancel"));
    btnOK->setDefault(true);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(btnSetToNow);
    buttons->addWidget(btnReset);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
    // Two fields and their buttons: the base form's design size would dwarf them.
    adjustSize();

    connect(btnSetToNow, &TQuorvelButton::Click, this, [this] { m_booking->SetPickupDateTime(m_booking->Clock()); });
    // m_original is read at the click, not when the button is connected, so the reset writes the
    // pick-up that Prepare stored.
    connect(btnReset, &TQuorvelButton::Click, this, [this] { m_booking->SetPickupDateTime(m_original); });
    connect(btnOK, &TQuorvelButton::Click, this, [this] { SetModalResult(mrOk); });
    connect(btnCancel, &TQuorvelButton::Click, this, [this] { SetModalResult(mrCancel); });
}

void TfrmBookingCheckOutDates::Prepare()
{
    m_booking->GotoFirstBookVehicle();
    dsBookVehicle->SetDataSet(m_booking->qryBookVehicle());
    m_original = m_booking->GetPickupDateTime();
    // A TDateTime counts days, with the time of day as the fraction. A pick-up of 45000.75 splits
    // into day 45000 for the date edit and 0.75, which is 18:00, for the time edit.
    const double day = std::floor(m_original.Value());
    edtOriginalDate->setText(FormatDateTime(QStringLiteral("dd/mm/yyyy"), TDateTime(day)));
    edtOriginalTime->setText(TimeToStr(TDateTime(m_original.Value() - day)));
}

int TfrmBookingCheckOutDates::ShowDates()
{
    // Has to run before the snapshot is taken: it moves the dataset to the first vehicle row, the
    // row the snapshot is meant to hold and restore.
    Prepare();
    // Cancel or the close box leaves the row as the dialog found it.
    const TRowFieldsSnapshot before(m_booking->qryBookVehicle(), {QStringLiteral("PUDate"), QStringLiteral("PUTime")});
    const int result = ShowModal();
    if (result != mrOk)
        before.Restore();
    return result;
}
