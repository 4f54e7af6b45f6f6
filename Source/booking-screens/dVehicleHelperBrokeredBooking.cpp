/*
 * Takes a supplied vehicle through a brokered hire: chosen or entered, made READY to go out,
 * returned and taken off the fleet, and put back on it when supplied again. The methods work on
 * the one vehicle module given to the constructor, so its loaded vehicle is the state they share.
 * A status change writes the details fields first, then SaveWithStatus stores them with the status
 * and any fleet periods. Refusals raise EBrokeredVehicle, except outstanding bookings, which are
 * shown as a warning and returned as false.
 */
#include "Source/booking-screens/dVehicleHelperBrokeredBooking.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/booking-screens/fNewVehicleForBrokeredBooking.h"
#include "Source/controls/uQuorvelMessage.h"
#include "Source/vehicles/UdmVehicle.h"
#include "Source/vehicles/uVehicleFleetHistory.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

namespace {

// Trimmed and upper-cased so the comparisons with fixed texts hold: " On Hire " reads as "ON
// HIRE".
QString StatsStatus(TdmVehicle* AVehicle)
{
    return AVehicle->qVehicleStats()->FieldByName(QStringLiteral("Status"))->AsString().trimmed().toUpper();
}

void SetValue(TDataSet* ADataSet, const QString& AField, const QVariant& AValue)
{
    TQuorvelDataLayer::SetFieldValue(ADataSet, AField, AValue, true);
}

// The vehicle's changes, its status (which a plain vehicle save leaves out) and the periods
// AFleetHistory asks for: one transaction; a refusal raises and stores none of them.
void SaveWithStatus(TdmVehicle* AVehicle, const QString& AStatus,
                    const std::function<void(TQuorvelVehicleAvailability*)>& AFleetHistory = {})
{
    // Taken before the save, because the read after it needs the registration as its key.
    const QString registration = AVehicle->GetRegistrationNo();
    AVehicle->SaveVehicleWith(false, {}, AStatus, AFleetHistory);
    AVehicle->GetVehicleRecs(registration, true);
}

} // namespace

// Guards the methods that write to a vehicle loaded earlier. The details need a row, while the
// statistics only have to be open.
void TdmVehicleHelperBrokeredBooking::CheckVehicleOpen()
{
    if (!m_vehicle->qVehicleDets()->Active() || m_vehicle->qVehicleDets()->IsEmpty()
        || !m_vehicle->qVehicleStats()->Active())
        throw EBrokeredVehicle(QStringLiteral("Vehicle dets is not open"));
}

void TdmVehicleHelperBrokeredBooking::PreCheckVehicle(const QString& ARegistrationNo)
{
    // Closed first, so the tests below judge this registration and not a vehicle loaded before it.
    m_vehicle->CloseVehicle();
    m_vehicle->GetVehicleRecs(ARegistrationNo.trimmed(), true);
    TDataSet* dets = m_vehicle->qVehicleDets();
    TDataSet* stats = m_vehicle->qVehicleStats();
    if (!dets->Active() || dets->IsEmpty())
        throw EBrokeredVehicle(QStringLiteral(
            "Invalid Vehicle Registration No ! A valid one must be entered before Check Out can proceed."));
    if (!stats->Active() || stats->IsEmpty())
        throw EBrokeredVehicle(QStringLiteral(
            "Invalid Vehicle Registration No for Vehicle stats! Shouldn't happen ... call Oberlaun Support."));
    // Just these two statuses refuse; a vehicle already READY may be pre-checked again. Both
    // refusals come before the first field is written.
    const QString status = StatsStatus(m_vehicle);
    if (status == u"OFF_FLEET")
        throw EBrokeredVehicle(QStringLiteral("Cannot pre-check a vehicle that is off fleet."));
    if (status == u"ON HIRE")
        throw EBrokeredVehicle(QStringLiteral("Cannot pre-check a vehicle that is on hire."));
    // The outgoing mileage and fuel are copied from the statistics: 12500 miles to date becomes a
    // PR Current Mileage of 12500.
    SetValue(dets, QStringLiteral("PR Current Mileage"), stats->FieldByName(QStringLiteral("Miles to Date"))->Value());
    SetValue(dets, QStringLiteral("PR Fuel Level"), stats->FieldByName(QStringLiteral("current_fuel_level"))->Value());
    SaveWithStatus(m_vehicle, QStringLiteral("READY"));
}

bool TdmVehicleHelperBrokeredBooking::ReturnAndDefleetVehicle(const QString& ARegistrationNo, TDateTime AExit)
{
    // The return runs before the check for outstanding bookings, so a result of false does not
    // undo it.
    m_vehicle->ReturnVehicle(ARegistrationNo.trimmed(), QString());
    CheckVehicleOpen();
    if (m_vehicle->HasOutstandingBookings(ARegistrationNo.trimmed())) {
        TQuorvelMessage::MessageDlg(TdmVehicle::OutstandingBookingsWarning(), mtWarning, {mbOK});
        return false;
    }
    TDataSet* dets = m_vehicle->qVehicleDets();
    TDataSet* stats = m_vehicle->qVehicleStats();
    SetValue(dets, QStringLiteral("Actual Exit Date"), QVariant::fromValue(AExit));
    SetValue(dets, QStringLiteral("Actual Exit Mileage"), stats->FieldByName(QStringLiteral("Miles to Date"))->Value());
    const QString stockCode = m_vehicle->GetVehicleStockCode();
    // The periods end in the same save that sets OFF_FLEET, so status and availability cannot
    // disagree if the save is refused.
    SaveWithStatus(m_vehicle, QStringLiteral("OFF_FLEET"),
                   [&](TQuorvelVehicleAvailability* AAvailability) { AAvailability->EndAllPeriods(stockCode); });
    return true;
}

void TdmVehicleHelperBrokeredBooking::PutBackOnFleet(TDateTime AFrom, const QString& ASite)
{
    CheckVehicleOpen();
    TDataSet* dets = m_vehicle->qVehicleDets();
    // Null values clear the exit date and mileage that ReturnAndDefleetVehicle wrote.
    SetValue(dets, QStringLiteral("Actual Exit Date"), QVariant());
    SetValue(dets, QStringLiteral("Actual Exit Mileage"), QVariant());
    const QString stockCode = m_vehicle->GetVehicleStockCode();
    const QString registration = m_vehicle->GetRegistrationNo();
    // The fleet and site periods start at the same moment, so the vehicle is not on the fleet
    // without a site.
    SaveWithStatus(m_vehicle, QStringLiteral("AVAILABLE"), [&](TQuorvelVehicleAvailability* AAvailability) {
        AAvailability->StartFleetPeriod(stockCode, registration, AFrom);
        AAvailability->StartSitePeriod(stockCode, registration, AFrom, ASite);
    });
}

void TdmVehicleHelperBrokeredBooking::CreateVehicleForBrokeredBooking(const QString& AGroup, TChosenVehicle& AResult,
                                                                      TDateTime AEntry, TDateTime AExit)
{
    // Emptied before anything else, so a cancelled window leaves both texts empty.
    AResult = {};
    m_vehicle->LoadVehicle(QString());
    TDataSet* dets = m_vehicle->qVehicleDets();
    // Starting values, set before the window is built on the same module.
    const std::pair<const char*, QVariant> defaults[] = {{"Entry Date", QVariant::fromValue(AEntry)},
                                                         {"Exit Date", QVariant::fromValue(AExit)},
                                                         {"Group", AGroup},
                                                         {"Fuel Type", QStringLiteral("UNLEADED")},
                                                         {"Transmission", QStringLiteral("MANUAL")},
                                                         {"Colour", QStringLiteral("N/A")}};
    for (const auto& [field, value] : defaults)
        dets->FieldByName(QString::fromLatin1(field))->SetValue(value);
    TfrmNewVehicleForBrokeredBooking window(m_vehicle);
    const int result = window.Execute();
    if (result == TfrmNewVehicleForBrokeredBooking::ResultCancelled) {
        m_vehicle->CloseVehicle();
        return;
    }
    // The module moves from the new row to the existing vehicle, so the defaults above do not
    // reach it. An OFF_FLEET vehicle goes back from the module's present time, not from AEntry, at
    // its current site; one with another status is left as it is.
    if (result == TfrmNewVehicleForBrokeredBooking::ResultUseExisting) {
        m_vehicle->LoadVehicle(window.ExistingRegistration());
        if (StatsStatus(m_vehicle) == u"OFF_FLEET")
            PutBackOnFleet(m_vehicle->Clock(),
                           m_vehicle->qVehicleDets()->FieldByName(QStringLiteral("Current Site"))->AsString());
    }
    // Read from the module, so the texts fit whichever vehicle the window ended with. On the
    // new-vehicle path this method saves nothing itself.
    AResult.RegistrationNo = m_vehicle->GetRegistrationNo();
    AResult.CurrentRegistrationNo = m_vehicle->GetCurrentRegNo();
}
