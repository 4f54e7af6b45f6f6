/*
 * Enters a new vehicle for a brokered booking in a modal window, or lets the user pick the vehicle
 * that already has the typed registration. The controls edit the vehicle module's details and
 * statistics datasets directly, and Prepare attaches these before the window is shown. Leaving the
 * registration box looks the plate up and may end the window with ResultUseExisting. Save compares
 * dates and mileages, checks the mandatory fields and then has the module store the vehicle.
 * Execute reduces the outcome to three result codes.
 */
#include "Source/booking-screens/fNewVehicleForBrokeredBooking.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking-screens/uVehicleRowControls.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/vehicles/UdmVehicle.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/Dialogs.h"
#include "vcl/Graphics.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

using namespace BookingScreenControls;
using namespace VehicleRowControls;

const QString TfrmNewVehicleForBrokeredBooking::ExistsQuestion =
    QStringLiteral("This vehicle already exists.\r\nWould you like to assign this vehicle to the current booking?");

// The vehicle module is held as a plain pointer and must outlive the window. The vehicle sources
// stay without a dataset until Prepare, while the site and group lists are attached here.
TfrmNewVehicleForBrokeredBooking::TfrmNewVehicleForBrokeredBooking(TdmVehicle* AVehicle, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_vehicle(AVehicle)
{
    setObjectName(QStringLiteral("frmNewVehicleForBrokeredBooking"));
    SetCaption(QStringLiteral("New Vehicle for Brokered Booking"));
    TGlobalCC* cache = GlobalCC();
    dsVehicle = Source(this, "dsVehicle", nullptr);
    dsStats = Source(this, "dsStats", nullptr);
    // Without a global cache the lists get no dataset, so the window can still be built but offers
    // no sites or groups.
    dsSites = Source(this, "dsSites", cache ? cache->mtSite : nullptr);
    dsGroups = Source(this, "dsGroups", cache ? cache->mtGroup : nullptr);
    // A lookup box shows one field of the list and stores another in the vehicle: the site box
    // displays "Site Name" but writes "Site ID" to "Current Site". For the group both are the same
    // field.
    const auto lookup = [this](const char* AName, TDataSource* AList, const char* AKey, const char* AShown,
                               const char* AField) {
        auto* list = new TDBLookupComboBox(this);
        list->setObjectName(QString::fromLatin1(AName));
        list->SetListSource(AList);
        list->SetKeyField(QString::fromLatin1(AKey));
        list->SetListField(QString::fromLatin1(AShown));
        list->SetDataSource(dsVehicle);
        list->SetDataField(QString::fromLatin1(AField));
        return list;
    };
    dedRegistrationNo = BoundEdit(this, "dedRegistrationNo", dsVehicle, QStringLiteral("Registration No"), false);
    cbCurrentSite = lookup("cbCurrentSite", dsSites, "Site ID", "Site Name", "Current Site");
    dedMake = BoundEdit(this, "dedMake", dsVehicle, QStringLiteral("Make"), false);
    btnMakeModel = NewButton(this, "btnMakeModel", QStringLiteral("..."));
    dedModel = BoundEdit(this, "dedModel", dsVehicle, QStringLiteral("Model"), false);
    cbGroup = lookup("cbGroup", dsGroups, "Group", "Group", "Group");
    cbTransmission = BoundList(this, "cbTransmission",
                               {QStringLiteral("AUTOMATIC"), QStringLiteral("MANUAL"), QStringLiteral("MANUMATIC")},
                               dsVehicle, "Transmission");
    cbFuelType = BoundList(this, "cbFuelType",
                           {QStringLiteral("UNLEADED"), QStringLiteral("DIESEL"), QStringLiteral("PETROL"),
                            QStringLiteral("ELECTRIC"), QStringLiteral("HYBRID")},
                           dsVehicle, "Fuel Type");
    dedEntryDate = new TDBDateTimeEdit(this, dtkDate);
    dedEntryDate->setObjectName(QStringLiteral("dedEntryDate"));
    dedEntryDate->SetDataSource(dsVehicle);
    dedEntryDate->SetDataField(QStringLiteral("Entry Date"));
    dedExitDate = new TDBDateTimeEdit(this, dtkDate);
    dedExitDate->setObjectName(QStringLiteral("dedExitDate"));
    dedExitDate->SetDataSource(dsVehicle);
    dedExitDate->SetDataField(QStringLiteral("Exit Date"));
    dedExitMileage = BoundEdit(this, "dedExitMileage", dsVehicle, QStringLiteral("Exit Mileage"), false);
    // Starting miles belong to the statistics dataset, unlike the other fields here, so Save has
    // to read from both datasets to compare the mileages.
    dedStartingMiles = BoundEdit(this, "dedStartingMiles", dsStats, QStringLiteral("Starting Miles"), false);
    for (QWidget* w : std::initializer_list<QWidget*>{dedRegistrationNo, cbCurrentSite, dedMake, cbGroup, dedExitDate,
                                                      dedExitMileage})
        SetControlColor(w, clYellow);

    auto* details = new QGroupBox(QStringLiteral("Vehicle Details"), this);
    auto* detailsForm = new QFormLayout(details);
    detailsForm->addRow(QStringLiteral("Registration No"), dedRegistrationNo);
    detailsForm->addRow(QStringLiteral("Current Site"), cbCurrentSite);
    auto* make = new QHBoxLayout();
    make->addWidget(dedMake);
    make->addWidget(btnMakeModel);
    detailsForm->addRow(QStringLiteral("Make"), make);
    detailsForm->addRow(QStringLiteral("Model"), dedModel);
    detailsForm->addRow(QStringLiteral("Group"), cbGroup);
    detailsForm->addRow(QStringLiteral("Transmission"), cbTransmission);
    detailsForm->addRow(QStringLiteral("Fuel Type"), cbFuelType);
    auto* fleet = new QGroupBox(QStringLiteral("Fleet Details"), this);
    auto* fleetForm = new QFormLayout(fleet);
    fleetForm->addRow(QStringLiteral("Entry Date"), dedEntryDate);
    fleetForm->addRow(QStringLiteral("Starting Miles"), dedStartingMiles);
    fleetForm->addRow(QStringLiteral("Exit Date"), dedExitDate);
    fleetForm->addRow(QStringLiteral("Exit Mileage"), dedExitMileage);
    btnSave = NewButton(this, "btnSave", QStringLiteral("Save"));
    btnCancel = NewButton(this, "btnCancel", QStringLiteral("Cancel"));
    auto* groups = new QHBoxLayout();
    groups->addWidget(details);
    groups->addWidget(fleet);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    resize(720, 300);

    // Qt emits editingFinished on Enter and again when the focus leaves, so RegistrationLeft must
    // cope with repeated calls for the same text.
    connect(dedRegistrationNo, &QLineEdit::editingFinished, this,
            [this] { ShowingFailure([this] { RegistrationLeft(); }); });
    connect(btnMakeModel, &TQuorvelButton::Click, this,
            [this] { ShowingFailure([this] { m_vehicle->SelectMakeModel(); }); });
    connect(btnSave, &TQuorvelButton::Click, this, [this] { ShowingFailure([this] { Save(); }); });
    // Cancel leaves directly, without any check of the entered data.
    connect(btnCancel, &TQuorvelButton::Click, this, [this] { SetModalResult(ResultCancelled); });
}

// The module's datasets must already hold the new rows, since nothing is inserted here.
void TfrmNewVehicleForBrokeredBooking::Prepare()
{
    dsVehicle->SetDataSet(m_vehicle->qVehicleDets());
    dsStats->SetDataSet(m_vehicle->qVehicleStats());
    dedRegistrationNo->setFocus();
}

int TfrmNewVehicleForBrokeredBooking::Execute()
{
    Prepare();
    const int result = ShowModal();
    // Any other way of closing, such as a generic cancel code from the window frame, is turned
    // into ResultCancelled, so callers have three values to handle.
    return result == ResultSaved || result == ResultUseExisting ? result : ResultCancelled;
}

// Looks a plate up once per change. If "AB12 CDE" is unknown it is remembered, and leaving the box
// again with the same text makes no second lookup.
void TfrmNewVehicleForBrokeredBooking::RegistrationLeft()
{
    const QString registration = dedRegistrationNo->text().trimmed();
    // The order matters: the empty and unchanged cases are settled first, so DoesVehicleExist is
    // asked just for a new, non-empty plate.
    if (registration.isEmpty() || registration == m_lastChecked || !m_vehicle->DoesVehicleExist(registration)) {
        m_lastChecked = registration;
        return;
    }
    if (MessageDlg(ExistsQuestion, mtConfirmation, mbYesNo) == mrYes) {
        // Stored before the window ends, because the caller reads it through ExistingRegistration
        // after Execute has returned ResultUseExisting.
        m_existing = registration;
        SetModalResult(ResultUseExisting);
        return;
    }
    ShowMessage(QStringLiteral("Registration : ") + registration
                + QStringLiteral(" already exists in this database.  You need to create a new vehicle."));
    // The refused plate is removed from the row as well as from the box, so it cannot be saved
    // with the new vehicle.
    TQuorvelDataLayer::SetFieldValue(m_vehicle->qVehicleDets(), QStringLiteral("Registration No"), QString(), false);
    dedRegistrationNo->clear();
    // Forgetting the last plate makes the question appear again if the user types the same
    // existing registration once more.
    m_lastChecked.clear();
    dedRegistrationNo->setFocus();
}

// Each failed check returns without a modal result, so the window stays open with the entries
// intact. The range checks come first, then the mandatory fields, then the save.
void TfrmNewVehicleForBrokeredBooking::Save()
{
    TDataSet* dets = m_vehicle->qVehicleDets();
    TDataSet* stats = m_vehicle->qVehicleStats();
    // Whole days are compared, so the time of day plays no part. An entry of 45000.6 and an exit
    // of 45000.2 both become 45000 and pass, though the raw values would fail.
    const double entry = std::floor(dets->FieldByName(QStringLiteral("Entry Date"))->AsFloat());
    const double exit = std::floor(dets->FieldByName(QStringLiteral("Exit Date"))->AsFloat());
    if (exit < entry) {
        ShowMessage(QStringLiteral("Note - Proposed Exit Date must be after Entry Date"));
        return;
    }
    // Equal mileages pass as well: starting and leaving at 12000 is accepted, while an exit at
    // 11999 is refused.
    if (dets->FieldByName(QStringLiteral("Exit Mileage"))->AsInteger()
        < stats->FieldByName(QStringLiteral("Starting Miles"))->AsInteger()) {
        ShowMessage(QStringLiteral("Note - Proposed Exit Mileage must be after Entry Mileage"));
        return;
    }
    if (!CheckMandatoryFields())
        return;
    // The window closes as saved just when the module reports success; otherwise it stays open.
    if (m_vehicle->SaveVehicle(true))
        SetModalResult(ResultSaved);
}
