/*
 * Modal window for the vehicle row of a changeover: the check-out side is for reading, the
 * check-in side can be filled in once the vehicle is RETURNED. The constructor builds the controls
 * on two data sources that have no dataset yet. ShowDetails then calls Prepare, which connects
 * them to the booking's own queries and sets what may be edited, and runs the window. Edits go
 * through the bound controls into the booking's vehicle row. Finish posts that row and checks the
 * vehicle in, while OK and Cancel only set the modal result.
 */
#include "Source/booking-screens/fBookVehicleDetails.h"

#include "Common/uPersonalInjuryClaimConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/booking-screens/IPersonalInjuryClaimReporting.h"
#include "Source/booking-screens/uChangeoverDetails.h"
#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking-screens/uVehicleRowControls.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/FieldAccess.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/Dialogs.h"
#include "vcl/Graphics.h"

#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QVBoxLayout>

using namespace BookingScreenControls;
using namespace VehicleRowControls;

const QStringList TfrmBookVehicleDetails::CleanlinessList = {QStringLiteral("Spotless"), QStringLiteral("Clean"),
                                                             QStringLiteral("Acceptable"), QStringLiteral("Untidy"),
                                                             QStringLiteral("Dirty")};
// Full and Empty come first, then the eighths in rising order.
const QStringList TfrmBookVehicleDetails::FuelLevelList = {
    QStringLiteral("Full"), QStringLiteral("Empty"), QStringLiteral("1/8"),
    QStringLiteral("1/4"),  QStringLiteral("3/8"),   QStringLiteral("1/2"),
    QStringLiteral("5/8"),  QStringLiteral("3/4"),   QStringLiteral("7/8")};

TfrmBookVehicleDetails* TfrmBookVehicleDetails::CreateForBooking(TComponent* AOwner)
{
    // qobject_cast gives null both for a null owner and for an owner of another class, so either
    // one raises the error below.
    auto* booking = qobject_cast<TCSBOOKING*>(AOwner);
    if (!booking)
        throw EAssertionFailed(QStringLiteral("fOwnerDataMod is NOT a TCSBOOKING"));
    return new TfrmBookVehicleDetails(booking);
}

TfrmBookVehicleDetails::TfrmBookVehicleDetails(TCSBOOKING* ABooking, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_booking(ABooking)
{
    setObjectName(QStringLiteral("frmBookVehicleDetails"));
    SetCaption(QStringLiteral("Vehicle Changeover Details"));
    // Both sources start without a dataset, so the window can be built before the booking's
    // queries are connected in Prepare.
    dsBooking = Source(this, "dsBooking", nullptr);
    dsBookVehicle = Source(this, "dsBookVehicle", nullptr);
    // Shorthand for a read-only edit on the vehicle row. Fields of the booking itself, such as the
    // booking number, are bound directly.
    const auto readOnly = [this](QWidget* AParent, const char* AName, const char* AField) {
        return BoundEdit(AParent, AName, dsBookVehicle, QString::fromLatin1(AField), true);
    };

    auto* header = new QHBoxLayout();
    dedBookingNo = BoundEdit(this, "dedBookingNo", dsBooking, QStringLiteral("Booking No"), true);
    dedRegistrationNo = readOnly(this, "dedRegistrationNo", "CURRENT_REG_NO");
    dedStatus = readOnly(this, "dedStatus", "Status");
    auto* headerForm = new QFormLayout();
    headerForm->addRow(QStringLiteral("Booking No."), dedBookingNo);
    headerForm->addRow(QStringLiteral("Registration No."), dedRegistrationNo);
    headerForm->addRow(QStringLiteral("Status"), dedStatus);
    header->addLayout(headerForm);
    header->addStretch();

    gbCheckOut = new QGroupBox(QStringLiteral("Check Out"), this);
    gbCheckOut->setObjectName(QStringLiteral("gbCheckOut"));
    auto* out = new QFormLayout(gbCheckOut);
    dedPUSite = readOnly(gbCheckOut, "dedPUSite", "PUSite");
    dedPUDate = readOnly(gbCheckOut, "dedPUDate", "PUDate");
    dedPUTime = readOnly(gbCheckOut, "dedPUTime", "PUTime");
    dedPRMileage = readOnly(gbCheckOut, "dedPRMileage", "PR Current Mileage");
    dedPRFuelLevel = readOnly(gbCheckOut, "dedPRFuelLevel", "PR Fuel Level");
    ckPRSpareWheel =
        BoundCheck(gbCheckOut, "ckPRSpareWheel", QStringLiteral("Spare Wheel"), dsBookVehicle, "PR Spare Wheel");
    ckPROthers = BoundCheck(gbCheckOut, "ckPROthers", QStringLiteral("Others"), dsBookVehicle, "PR Others");
    ckPRTools = BoundCheck(gbCheckOut, "ckPRTools", QStringLiteral("Tools"), dsBookVehicle, "PR Tools");
    ckPRRadio = BoundCheck(gbCheckOut, "ckPRRadio", QStringLiteral("Radio"), dsBookVehicle, "PR Radio");
    mmPRDamage = BoundMemo(gbCheckOut, "mmPRDamage", dsBookVehicle, "PR Damage and Condition");
    dedPRCondition = readOnly(gbCheckOut, "dedPRCondition", "PR Condition");
    // These controls are made without a read-only argument, so they are locked here. Prepare does
    // not touch them, so the check-out side stays locked whatever the status.
    for (TDBControl* c :
         std::initializer_list<TDBControl*>{ckPRSpareWheel, ckPROthers, ckPRTools, ckPRRadio, mmPRDamage})
        c->SetReadOnly(true);
    auto* puMoment = new QHBoxLayout();
    puMoment->addWidget(dedPUDate);
    puMoment->addWidget(dedPUTime);
    auto* outEquipment = new QHBoxLayout();
    for (QWidget* w : std::initializer_list<QWidget*>{ckPRSpareWheel, ckPROthers, ckPRTools, ckPRRadio})
        outEquipment->addWidget(w);
    out->addRow(QStringLiteral("Pick Up Site"), dedPUSite);
    out->addRow(QStringLiteral("Pick Up Date / Time"), puMoment);
    out->addRow(QStringLiteral("Mileage / To Date"), dedPRMileage);
    out->addRow(QStringLiteral("Fuel Level"), dedPRFuelLevel);
    out->addRow(QStringLiteral("Equipment"), outEquipment);
    out->addRow(QStringLiteral("Damage and Condition"), mmPRDamage);
    out->addRow(QStringLiteral("Condition"), dedPRCondition);

    gbCheckIn = new QGroupBox(QStringLiteral("Check In"), this);
    gbCheckIn->setObjectName(QStringLiteral("gbCheckIn"));
    auto* in = new QFormLayout(gbCheckIn);
    // Site, date and time of the return stay read-only even when check-in is open, as they are
    // missing from the list that Prepare unlocks.
    dedReturnSite = readOnly(gbCheckIn, "dedReturnSite", "ReturnSite");
    dedReturnDate = readOnly(gbCheckIn, "dedReturnDate", "ReturnDate");
    dedReturnTime = readOnly(gbCheckIn, "dedReturnTime", "ReturnTime");
    dedCIMileage = BoundEdit(gbCheckIn, "dedCIMileage", dsBookVehicle, QStringLiteral("CI Mileage"), false);
    // Whole miles from 0 to 9999999, so neither a sign nor a decimal point is accepted.
    dedCIMileage->setValidator(new QIntValidator(0, 9999999, dedCIMileage));
    cbCIFuelLevel = BoundList(gbCheckIn, "cbCIFuelLevel", FuelLevelList, dsBookVehicle, "ci_fuel_level");
    // Gets no validator yet: which one it needs depends on the booking's tariff system, which
    // Prepare asks for.
    dedLitres = BoundEdit(gbCheckIn, "dedLitres", dsBookVehicle, QStringLiteral("Fuel_No_Litres"), false);
    ckCISpareWheel =
        BoundCheck(gbCheckIn, "ckCISpareWheel", QStringLiteral("Spare Wheel"), dsBookVehicle, "CI Spare Wheel");
    ckCIOthers = BoundCheck(gbCheckIn, "ckCIOthers", QStringLiteral("Others"), dsBookVehicle, "CI Others");
    ckCITools = BoundCheck(gbCheckIn, "ckCITools", QStringLiteral("Tools"), dsBookVehicle, "CI Tools");
    ckCIRadio = BoundCheck(gbCheckIn, "ckCIRadio", QStringLiteral("Radio"), dsBookVehicle, "CI Radio");
    mmCIDamage = BoundMemo(gbCheckIn, "mmCIDamage", dsBookVehicle, "CI Damage and Condition");
    cbCICondition = BoundList(gbCheckIn, "cbCICondition", CleanlinessList, dsBookVehicle, "CI Condition");
    dedActualReturnLocation =
        BoundEdit(gbCheckIn, "dedActualReturnLocation", dsBookVehicle, QStringLiteral("ACTUALCILOC"), false);
    for (QWidget* w : std::initializer_list<QWidget*>{dedCIMileage, cbCICondition})
        SetControlColor(w, clYellow);
    auto* ciMoment = new QHBoxLayout();
    ciMoment->addWidget(dedReturnDate);
    ciMoment->addWidget(dedReturnTime);
    auto* fuel = new QHBoxLayout();
    fuel->addWidget(cbCIFuelLevel);
    fuel->addWidget(new QLabel(QStringLiteral("Litres Used"), gbCheckIn));
    fuel->addWidget(dedLitres);
    auto* inEquipment = new QHBoxLayout();
    for (QWidget* w : std::initializer_list<QWidget*>{ckCISpareWheel, ckCIOthers, ckCITools, ckCIRadio})
        inEquipment->addWidget(w);
    in->addRow(QStringLiteral("Return Site"), dedReturnSite);
    in->addRow(QStringLiteral("Return Date / Time"), ciMoment);
    in->addRow(QStringLiteral("Mileage / To Date"), dedCIMileage);
    in->addRow(QStringLiteral("Fuel Level"), fuel);
    in->addRow(QStringLiteral("Equipment"), inEquipment);
    in->addRow(QStringLiteral("Damage and Condition"), mmCIDamage);
    in->addRow(QStringLiteral("Condition"), cbCICondition);
    in->addRow(QStringLiteral("Actual Return Location"), dedActualReturnLocation);

    btnFinished = NewButton(this, "btnFinished", QStringLiteral("FINISHED!"));
    btnOK = NewButton(this, "btnOK", QStringLiteral("OK"));
    btnCancel = NewButton(this, "btnCancel", QStringLiteral("Cancel"));
    btnReportAccident = NewButton(this, "btnReportAccident", QStringLiteral("Report Accident"));
    auto* groups = new QHBoxLayout();
    groups->addWidget(gbCheckOut);
    groups->addWidget(gbCheckIn);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(btnReportAccident);
    buttons->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{btnFinished, btnOK, btnCancel})
        buttons->addWidget(w);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    resize(900, 460);

    // Runs when the entry is finished and not on each key, so typing 12.5 is not worked out first
    // for 1 and then for 12.
    connect(dedLitres, &QLineEdit::editingFinished, this, [this] { ShowingFailure([this] { LitresLeft(); }); });
    connect(btnFinished, &TQuorvelButton::Click, this, &TfrmBookVehicleDetails::Finish);
    // Closes with mrOk but neither posts the row nor checks the vehicle in; only Finish does both.
    connect(btnOK, &TQuorvelButton::Click, this, [this] { SetModalResult(mrOk); });
    connect(btnCancel, &TQuorvelButton::Click, this, [this] { SetModalResult(mrCancel); });
    connect(btnReportAccident, &TQuorvelButton::Click, this,
            [this] { ShowingFailure([this] { ShowReportedClaimsOf(m_booking); }); });
}

// Must run before the window is shown, since until then the controls have no data and the check-in
// rights are not set. It can run again for another row, because each state is set both ways and
// not just switched on.
void TfrmBookVehicleDetails::Prepare()
{
    // The window works on the booking's own queries and not on copies, so what is typed here lands
    // in the row the booking holds.
    dsBooking->SetDataSet(m_booking->qryBooking());
    dsBookVehicle->SetDataSet(m_booking->qryBookVehicle());
    Reference = m_booking->GetBookingNo();
    TopicId = m_booking->GetBookingNo();
    Topic = QStringLiteral("Booking/BookVehDets");
    // Only RETURNED opens the check-in side. Case and outer spaces do not count: " Returned "
    // opens it, "ON HIRE" does not.
    m_checkInEnabled =
        FieldText(m_booking->qryBookVehicle(), QStringLiteral("Status")).trimmed().toUpper() == u"RETURNED";
    // The group is disabled as a whole, and the loop below also sets each bound control read-only,
    // so the two always change together.
    gbCheckIn->setEnabled(m_checkInEnabled);
    for (TDBControl* c :
         std::initializer_list<TDBControl*>{dedCIMileage, cbCIFuelLevel, dedLitres, ckCISpareWheel, ckCIOthers,
                                            ckCITools, ckCIRadio, mmCIDamage, cbCICondition, dedActualReturnLocation})
        c->SetReadOnly(!m_checkInEnabled);
    // Without check-in rights the button is hidden as well as disabled, leaving OK and Cancel as
    // the ways out.
    btnFinished->setVisible(m_checkInEnabled);
    btnFinished->setEnabled(m_checkInEnabled);
    // Depends on the configuration alone, not on the status, so an accident can be reported while
    // the vehicle is still out.
    btnReportAccident->setVisible(
        QuorvelConfigManager()->PersonalInjuryClaimConfigGroup()->GetPersonalInjuryClaimRegistered());
    // The portal takes whole litres only.
    if (m_booking->GetTariffSystem() == 2)
        dedLitres->setValidator(new QIntValidator(0, 99999, dedLitres));
    else
        dedLitres->setValidator(new QDoubleValidator(0, 99999, 2, dedLitres));
}

// Prepares on every call, so the rights follow the status of the row as it is now. The result is
// the modal result set by the buttons or by Finish.
int TfrmBookVehicleDetails::ShowDetails()
{
    Prepare();
    return ShowModal();
}

void TfrmBookVehicleDetails::LitresLeft()
{
    bool ok = false;
    const double litres = dedLitres->text().trimmed().toDouble(&ok);
    if (ok)
        ChangeoverDetails::LitresLeft(m_booking, litres, false);
}

// Checks in the returned vehicle and closes the window. The order matters: mandatory fields first,
// then the post, then the check-in, so an incomplete form stores nothing.
void TfrmBookVehicleDetails::Finish()
{
    if (!CheckMandatoryFields())
        return;
    TMWClientQuery* row = m_booking->qryBookVehicle();
    // Key and registration are copied out before the row is posted, so the check-in gets the
    // values of this row wherever the dataset stands afterwards.
    const QString key = FieldText(row, QStringLiteral("BKVeh"));
    const QString registration = FieldText(row, QStringLiteral("RegistrationNo"));
    // The post comes before the check-in because mileage, fuel and condition typed here may still
    // be in the edit buffer. Both steps run inside ShowingFailure, and mrOk is set only when it
    // returns true; otherwise the window stays open with the entries for another try.
    if (ShowingFailure([&] {
            TCSBOOKING::PostIfEditing(row);
            m_booking->CheckInChangedVehicle(key, registration);
        }))
        SetModalResult(mrOk);
}
