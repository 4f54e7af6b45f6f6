#include "Source/booking/UCSBOOKING.h"

#include "Common/uQVExceptions.h"
#include "Common/uQuorvelDataLayer.h"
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

void TCSBOOKING::MarkLicenceChecked(const QString& AClientNo, const QString& AUserId)
{
    const QString client = AClientNo.trimmed();
    if (client.isEmpty()) throw EQVException(QStringLiteral("Please select a client first"));
    std::unique_ptr<TMWClientQuery> statement(QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TCSBOOKING.MarkLicenceChecked")));
    QuorvelDataLayer()->ExecQuery(statement.get(), {AUserId, QVariant::fromValue(Clock()), client}, true, 0);
    if (GetTrimmedClientNo() == client) LoadBookingClient(client);
}
