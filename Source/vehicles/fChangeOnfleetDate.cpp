#include "fChangeOnfleetDate.h"

#include "UdmVehicle.h"
#include "uVehicleFleetHistory.h"

TfrmChangeOnfleetDetails::TfrmChangeOnfleetDetails(TdmVehicle* ADataModule, QWidget* AOwner)
    : TfrmChangeFleetDetails(ADataModule, QStringLiteral("frmChangeOnfleetDetails"), QStringLiteral("Change Entry Details"), QStringLiteral("Change Fleet Entry Details"),
                             QStringLiteral("Entry Date"), QStringLiteral("Current Entry Date"), QStringLiteral("New Entry"), true,
                             QStringLiteral("Starting Miles"), AOwner)
{
}

TModalResult TfrmChangeOnfleetDetails::ShowChangeOnfleet(TdmVehicle* ADataModule)
{
    TfrmChangeOnfleetDetails form(ADataModule);
    return form.ShowChange();
}

TDateTime TfrmChangeOnfleetDetails::LatestMoment()
{
    return m_dm->GetVehicleAvailability()->GetLatestOnFleetDateTime(m_dm->GetVehicleStockCode());
}

void TfrmChangeOnfleetDetails::ApplyMoment(TDateTime AMoment)
{
    m_dm->ChangeOnfleetDate(AMoment);
}
