/*
 * Fits the shared fleet-details dialog to the start of the fleet period, adding a fallback for the
 * moment it opens with.
 */
#include "fChangeOnfleetDate.h"

#include "UdmVehicle.h"
#include "uVehicleFleetHistory.h"

#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

// The true makes the base bind Starting Miles to the vehicle statistics, while Entry Date still
// comes from the details.
TfrmChangeOnfleetDetails::TfrmChangeOnfleetDetails(TdmVehicle* ADataModule, QWidget* AOwner)
    : TfrmChangeFleetDetails(ADataModule, QStringLiteral("frmChangeOnfleetDetails"),
                             QStringLiteral("Change Entry Details"), QStringLiteral("Change Fleet Entry Details"),
                             QStringLiteral("Entry Date"), QStringLiteral("Current Entry Date"),
                             QStringLiteral("New Entry"), true, QStringLiteral("Starting Miles"), AOwner)
{}

TModalResult TfrmChangeOnfleetDetails::ShowChangeOnfleet(TdmVehicle* ADataModule)
{
    TfrmChangeOnfleetDetails form(ADataModule);
    return form.ShowChange();
}

TDateTime TfrmChangeOnfleetDetails::LatestMoment()
{
    const TDateTime latest = m_dm->GetVehicleAvailability()->GetLatestOnFleetDateTime(m_dm->GetVehicleStockCode());
    // A vehicle without a fleet period offers its entry date, not the zero moment.
    if (latest.Value() == 0 && m_dm->qVehicleDets()->Active() && !m_dm->qVehicleDets()->IsEmpty())
        return m_dm->qVehicleDets()->FieldByName(QStringLiteral("Entry Date"))->AsDateTime();
    // The zero moment also gets here when the details are closed or empty, as no field can be read
    // then; the dialog opens at 30/12/1899.
    return latest;
}

void TfrmChangeOnfleetDetails::ApplyMoment(TDateTime AMoment)
{
    m_dm->ChangeOnfleetDate(AMoment);
}
