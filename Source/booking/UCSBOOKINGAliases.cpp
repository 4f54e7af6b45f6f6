#include "Source/booking/UCSBOOKING.h"

#include "Source/vehicles/UdmVehicle.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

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
