#include "Source/booking/UCSBOOKING.h"

#include "Source/vehicles/UdmVehicle.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

bool TCSBOOKING::GetClientOnStop()
{
    TMWClientQuery* client = qryBKClient();
    if (!client->Active() || client->IsEmpty()) return false;
    TField* status = client->FindField(QStringLiteral("ClientStatus"));
    return status && !status->IsNull() && status->AsInteger() == -1;
}

void TCSBOOKING::OpenAdditionalDriverList(bool AForce)
{
    TMWClientQuery* drivers = qryAddDrvList();
    if (drivers->Active() && !AForce) return;
    drivers->Close();
    drivers->ParamByName(QStringLiteral("PBKNO")).Value = GetBookingNo();
    drivers->Open();
}

void TCSBOOKING::OpenBookingContacts()
{
    TMWClientQuery* contacts = qBookingContacts();
    if (contacts->Active()) return;
    contacts->ParamByName(QStringLiteral("iBooking_no")).Value = GetBookingNo();
    contacts->Open();
}

bool TCSBOOKING::GetIsOutOfGroup()
{
    if (!qryBooking()->Active() || !qryBookVehicle()->Active() || qryBookVehicle()->IsEmpty()) return false;
    const QString registration = GetRegistrationNo().trimmed();
    if (registration.isEmpty()) return false;
    Vehicle()->GetVehicleRecs(registration, false);
    return GetGroupDiffersFromVehicle();
}
