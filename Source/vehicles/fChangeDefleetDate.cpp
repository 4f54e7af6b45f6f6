/*
 * Fits the shared fleet-details dialog to the end of the fleet period: the base class runs the
 * dialog and calls back for the starting moment and the final change.
 */
#include "fChangeDefleetDate.h"

#include "UdmVehicle.h"
#include "uVehicleFleetHistory.h"

// The false makes the base read the exit mileage from the vehicle details, not the vehicle
// statistics.
TfrmChangeDefleetDetails::TfrmChangeDefleetDetails(TdmVehicle* ADataModule, QWidget* AOwner)
    : TfrmChangeFleetDetails(ADataModule, QStringLiteral("frmChangeDefleetDetails"),
                             QStringLiteral("Change Defleet Details"), QStringLiteral("Change Defleet Details"),
                             QStringLiteral("Actual Exit Date"), QStringLiteral("Current Defleet Date"),
                             QStringLiteral("New Defleet"), false, QStringLiteral("Actual Exit Mileage"), AOwner)
{}

TModalResult TfrmChangeDefleetDetails::ShowChangeDefleet(TdmVehicle* ADataModule)
{
    TfrmChangeDefleetDetails form(ADataModule);
    return form.ShowChange();
}

TDateTime TfrmChangeDefleetDetails::LatestMoment()
{
    return m_dm->GetVehicleAvailability()->GetLatestOffFleetDateTime(m_dm->GetVehicleStockCode());
}

void TfrmChangeDefleetDetails::ApplyMoment(TDateTime AMoment)
{
    m_dm->ChangeDefleetDate(AMoment);
}
