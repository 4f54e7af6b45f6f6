/*
 * Builds a check-in window whose controls are bound straight to the booking and booked-vehicle
 * datasets, so what the user types goes to the row without a separate model. One builder makes
 * both value boxes: the check-out side stays read-only, and the check-in side is opened or locked
 * by booking status. Leaving the odometer posts the row and marks a recalculation as pending, and
 * the window refresh then runs it. The refresh is also triggered when the bound status text
 * changes, and it does nothing until the window is visible.
 */
#include "Source/booking-screens/fCheckIn.h"

#include "Common/uQVExceptions.h"
#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uCheckInSupport.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/DataSource.h"
#include "middleware/mwClientQuery.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/Dialogs.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace BookingScreenControls;
using namespace CheckInSupport;

namespace {

const QStringList Conditions{QStringLiteral("Spotless"), QStringLiteral("Clean"), QStringLiteral("Acceptable"),
                             QStringLiteral("Untidy"), QStringLiteral("Dirty")};
// The order is the order shown in the list, not a scale: "Full" is at index 0, "Empty" at 1 and
// "1/4" at 4. Work with the text, never with the index as an amount of fuel.
const QStringList FuelLevels{QStringLiteral("Full"), QStringLiteral("Empty"), QStringLiteral("N/A"),
                             QStringLiteral("1/8"),  QStringLiteral("1/4"),   QStringLiteral("3/8"),
                             QStringLiteral("1/2"),  QStringLiteral("5/8"),   QStringLiteral("3/4"),
                             QStringLiteral("7/8")};

// Makes a bound combo in drop-down-list style, so the user can pick one of AItems but cannot type
// other text.
TDBComboBox* ListBox(QWidget* AParent, const char* AName, TDataSource* ASource, const char* AField,
                     const QStringList& AItems)
{
    auto* c = new TDBComboBox(AParent);
    c->setObjectName(QString::fromLatin1(AName));
    c->SetStyle(csDropDownList);
    c->SetItems(AItems);
    c->SetDataSource(ASource);
    c->SetDataField(QString::fromLatin1(AField));
    return c;
}

// APrefix does double duty: "CI" gives object names such as "CIFuelLevel" and field names such as
// "CI Tools". The fuel and odometer fields are passed in full because they do not follow that
// pattern ("ci_fuel_level", "PR Current Mileage"). AOdometer is written without a check, so the
// caller must pass a valid address.
QGroupBox* Values(QWidget* AParent, const QString& ATitle, TDataSource* ASource, const QString& APrefix, bool AReadOnly,
                  const QString& AFuelField, const QString& AOdometerField, TDBEdit** AOdometer)
{
    auto* group = new QGroupBox(ATitle, AParent);
    auto* form = new QFormLayout(group);
    *AOdometer = BoundEdit(group, (APrefix + QStringLiteral("Odometer")).toLatin1().constData(), ASource,
                           AOdometerField, AReadOnly);
    form->addRow(QStringLiteral("Odometer"), *AOdometer);
    TDBComboBox* fuel = ListBox(group, (APrefix + QStringLiteral("FuelLevel")).toLatin1().constData(), ASource,
                                AFuelField.toLatin1().constData(), FuelLevels);
    fuel->SetReadOnly(AReadOnly);
    form->addRow(QStringLiteral("Fuel Level"), fuel);
    auto* equipment = new QHBoxLayout;
    for (const char* item : {"Spare Wheel", "Others", "Tools", "Radio"}) {
        auto* box = new TDBCheckBox(group);
        box->setText(QString::fromLatin1(item));
        // The database stores true as -1, so the box has to compare with and write -1 and 0 rather
        // than 1 and 0.
        box->SetValueChecked(-1);
        box->SetValueUnchecked(0);
        box->SetDataSource(ASource);
        // The caption is also the second half of the field name: "PR" and "Spare Wheel" bind to
        // "PR Spare Wheel". Rewording a caption would therefore break the binding.
        box->SetDataField(APrefix + u' ' + QString::fromLatin1(item));
        box->SetReadOnly(AReadOnly);
        equipment->addWidget(box);
    }
    form->addRow(QStringLiteral("Equipment"), equipment);
    auto* memo = new TDBMemo(group);
    memo->SetDataSource(ASource);
    memo->SetDataField(APrefix + QStringLiteral(" Damage and Condition"));
    memo->SetReadOnly(AReadOnly);
    form->addRow(QStringLiteral("Damage and Condition"), memo);
    TDBComboBox* condition =
        ListBox(group, (APrefix + QStringLiteral("Condition")).toLatin1().constData(), ASource, "", Conditions);
    // The field name has a space ("CI Condition") while the object name has none ("CICondition").
    // UpdateActions looks the control up by the object name.
    condition->SetDataField(APrefix + QStringLiteral(" Condition"));
    condition->SetReadOnly(AReadOnly);
    form->addRow(QStringLiteral("Condition"), condition);
    return group;
}

} // namespace

// The data sources come first because the controls made below bind to them. The handlers come last
// because they need the buttons and the edits to exist.
TfrmCheckIn::TfrmCheckIn(TCSBOOKING* ABooking, QWidget* AParent) : TCheckInWindow(ABooking, AParent)
{
    setObjectName(QStringLiteral("frmCheckIn"));
    SetCaption(QStringLiteral("Check In"));
    dsBooking = Source(this, "dsBooking", ABooking->qryBooking());
    dsBookVehicle = Source(this, "dsBookVehicle", ABooking->qryBookVehicle());
    auto* outer = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("Booking No."), this));
    header->addWidget(BoundEdit(this, "dedBookingNo", dsBookVehicle, QStringLiteral("BookingNo"), true));
    header->addWidget(new QLabel(QStringLiteral("Registration No."), this));
    header->addWidget(BoundEdit(this, "dedRegNo", dsBookVehicle, QStringLiteral("CURRENT_REG_NO"), true));
    header->addWidget(new QLabel(QStringLiteral("Status"), this));
    TDBEdit* status = BoundEdit(this, "dedStatus", dsBooking, QStringLiteral("Status"), true);
    header->addWidget(status);
    outer->addLayout(header);

    auto* groups = new QHBoxLayout;
    TDBEdit* prOdometer = nullptr;
    gbCheckOut = Values(this, QStringLiteral("Check Out"), dsBookVehicle, QStringLiteral("PR"), true,
                        QStringLiteral("PR Fuel Level"), QStringLiteral("PR Current Mileage"), &prOdometer);
    // This call also sets dedCIMileage through the last argument, so it must come before the
    // odometer handler is connected.
    gbCheckIn = Values(this, QStringLiteral("Check In"), dsBookVehicle, QStringLiteral("CI"), false,
                       QStringLiteral("ci_fuel_level"), QStringLiteral("CI Mileage"), &dedCIMileage);
    // The cast is unchecked and relies on Values giving the group a QFormLayout.
    auto* ciForm = static_cast<QFormLayout*>(gbCheckIn->layout());
    lblMilesDriven = new QLabel(gbCheckIn);
    lblMilesDriven->setObjectName(QStringLiteral("lblMilesDriven"));
    // Row 1 puts the label between "Odometer" in row 0 and "Fuel Level", which moves down to row
    // 2.
    ciForm->insertRow(1, QStringLiteral("Miles Driven:"), lblMilesDriven);
    dedLitres = BoundEdit(gbCheckIn, "dedLitres", dsBookVehicle, QStringLiteral("Fuel_No_Litres"), false);
    SetControlColor(dedLitres, clYellow);
    ciForm->addRow(QStringLiteral("Fuel Used (In Litres)"), dedLitres);
    ciForm->addRow(QStringLiteral("Actual Return Location"),
                   BoundEdit(gbCheckIn, "dedActualReturn", dsBookVehicle, QStringLiteral("ACTUALCILOC"), false));
    groups->addWidget(gbCheckOut);
    groups->addWidget(gbCheckIn);
    outer->addLayout(groups);
    outer->addWidget(BuildDatesGroup());

    auto* buttons = ActionRow({{caCharges, "btnChargeDetails", "Charge Details"},
                               {caPrint, "btnPrintRA", "Print Replacement Agreement"},
                               {caReturn, "btnReturned", "Returned"},
                               {caComplete, "btnFinished", "Finished"},
                               {caFinalise, "btnFinaliseReturn", "Finalise Return"},
                               {caPayments, "btnPayments", "Payments"},
                               {caViewInvoice, "btnViewInvoice", "View Invoice"},
                               {caRiskIncident, "btnReportRiskIncident", "Report Risk Incident"},
                               {caReportAccident, "btnReportAccident", "Report Accident"},
                               {caClose, "btnDone", "Done"}});
    outer->addLayout(buttons);

    connect(ActionButton(caClose), &TQuorvelButton::Click, this, [this] { CloseClicked(); });
    connect(ActionButton(caCharges), &TQuorvelButton::Click, this,
            [this] { ShowingFailure([this] { Booking()->DisplayCharges(); }); });
    connect(ActionButton(caPayments), &TQuorvelButton::Click, this, [this] {
        ShowingFailure([this] {
            Booking()->DisplayPayments();
            Booking()->OpenPayments(true);
        });
    });
    // Printing goes ahead only if EnsureBookingSaved reports success.
    connect(ActionButton(caPrint), &TQuorvelButton::Click, this, [this] {
        ShowingFailure([this] {
            if (Booking()->EnsureBookingSaved())
                Booking()->PrintRentalAgreement();
        });
    });
    connect(ActionButton(caViewInvoice), &TQuorvelButton::Click, this,
            [this] { ShowingFailure([this] { Booking()->ViewFinalInvoice(); }); });
    connect(ActionButton(caRiskIncident), &TQuorvelButton::Click, this,
            [this] { ShowingFailure([this] { Booking()->RunRiskCheck(Booking()->GetTrimmedClientNo()); }); });
    // editingFinished comes on Enter or when focus leaves, so the row is not posted and re-quoted
    // at every keystroke.
    connect(dedCIMileage, &QLineEdit::editingFinished, this, [this] { ShowingFailure([this] { OdometerLeft(); }); });
    connect(dedLitres, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const double litres = dedLitres->text().toDouble(&ok);
        if (ok)
            LitresLeft(litres);
    });
    // The edit is bound to the status field, so a new status arriving in the dataset changes its
    // text and brings buttons, colours and read-only states into line.
    connect(status, &QLineEdit::textChanged, this, [this] { RefreshWindow(); });
    // Filled directly here, because RefreshWindow returns early while the window is not yet
    // visible.
    lblMilesDriven->setText(MilesDrivenText());
    FillTimeEdits();
}

TfrmCheckIn* TfrmCheckIn::CreateForBooking(TCSBOOKING* ABooking)
{
    return new TfrmCheckIn(ABooking);
}

// Moves the dataset to the first booked vehicle as a side effect, so callers must not rely on the
// previous row. With 12000 out and 12500 in the result is "500"; with a check-in reading of 0 it
// is "N/A".
QString TfrmCheckIn::MilesDrivenText()
{
    Booking()->GotoFirstBookVehicle();
    const int in = RowInt(Booking()->qryBookVehicle(), QStringLiteral("CI Mileage"));
    return in > 0 ? QString::number(in - RowInt(Booking()->qryBookVehicle(), QStringLiteral("PR Current Mileage")))
                  : QStringLiteral("N/A");
}

// The row is posted before the label is worked out, so that the subtraction uses the reading just
// typed.
void TfrmCheckIn::OdometerLeft()
{
    TCSBOOKING::PostIfEditing(Booking()->qryBookVehicle());
    lblMilesDriven->setText(MilesDrivenText());
    // Without a reading above zero there is no distance to charge, so no recalculation is asked
    // for.
    if (RowInt(Booking()->qryBookVehicle(), QStringLiteral("CI Mileage")) > 0) {
        // The flag must be set before the refresh, since RefreshWindow re-quotes only when it
        // finds the flag set. If the window is hidden, the refresh returns and the flag stays set
        // for later.
        Booking()->SetPendingRecalc(true);
        RefreshWindow();
    }
}

// Refuses by exception while a recalculation is pending, instead of running it as the "Check In
// New" window does.
void TfrmCheckIn::PendingRecalcBeforeFinalise()
{
    if (Booking()->GetIsRecalcPending())
        throw EQVException(QStringLiteral(
            "Charge details have been changed and therefore the Recalc button must be pressed to continue"));
}

// The inherited states are applied first, so that the rule for the finalise button set here has
// the last word.
void TfrmCheckIn::UpdateActions()
{
    TCheckInWindow::UpdateActions();
    const QString status = Booking()->GetStatus();
    // "Finalise Return" is usable in RETURNED; it shows only with finalised returns on.
    ActionButton(caFinalise)->setEnabled(status == u"RETURNED");
    const bool returned = status == u"RETURNED";
    // The search goes through all descendants, and the cast picks out the bound controls, leaving
    // labels alone. The litres and return-location edits sit in the same group, so they are locked
    // too whenever the status is not RETURNED.
    for (QWidget* w : gbCheckIn->findChildren<QWidget*>())
        if (auto* db = dynamic_cast<TDBControl*>(w))
            db->SetReadOnly(!returned);
    // Colour and editing follow different rules: in FINALISED the three controls stay yellow
    // although they are read-only.
    const bool yellow = returned || status == u"FINALISED";
    // Two of the controls are found by the object names composed in Values. If those names change,
    // the lookup gives null and the null check below silently skips the colouring.
    for (QWidget* w :
         {static_cast<QWidget*>(dedCIMileage), gbCheckIn->findChild<QWidget*>(QStringLiteral("CICondition")),
          gbCheckIn->findChild<QWidget*>(QStringLiteral("CIFuelLevel"))})
        if (w)
            SetControlColor(w, yellow ? clYellow : clWindow);
}

// Returns without touching anything while the window is hidden, the booking dataset is closed or a
// reload is running, because the row values cannot be relied on then.
void TfrmCheckIn::RefreshWindow()
{
    if (!isVisible() || !Booking()->qryBooking()->Active() || Booking()->Reloading)
        return;
    UpdateActions();
    FillTimeEdits();
    lblMilesDriven->setText(MilesDrivenText());
    // The buttons are updated a second time after the re-quote, because it can change the state
    // they were set from above.
    if (Booking()->GetIsRecalcPending()) {
        ShowingFailure([this] { Booking()->RecalcQuote(true, false, false, TDateTime(0)); });
        UpdateActions();
    }
}
