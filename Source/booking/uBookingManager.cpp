/*
 * Answers whether a vehicle is tied up by another booking, by looking up BookVehicle rows with its
 * registration. The two public checks differ just in the status condition they pass to the shared
 * lookup, and the registration function makes the manager reachable through IBookingManager.
 */
#include "uBookingManager.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

#include <memory>

TBookingManager* TBookingManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TBookingManager>();
}

bool TBookingManager::IsVehicleElsewhere(const QString& AStatusCondition, const QString& ABookingNo,
                                         const QString& ARegistrationNo, QString& AOtherBookingNo)
{
    std::unique_ptr<TMWClientQuery> query(QuorvelDataLayer()->CreateQuery(nullptr, QString()));
    // The condition is joined in as SQL text, so callers must pass a fixed fragment; the
    // registration is bound as a parameter.
    query->SetSQL(QStringLiteral("select \"BookingNo\" from \"BookVehicle\" where \"RegistrationNo\" = :iRegNo and \"Status\" ")
                  + AStatusCondition + QStringLiteral(" order by \"BookingNo\""));
    QuorvelDataLayer()->OpenQuery(query.get(), {ARegistrationNo}, true, 0);
    if (query->IsEmpty())
        return false;
    const QString other = query->FieldByName(QStringLiteral("BookingNo"))->AsString();
    if (other == ABookingNo)
        return false;
    // Written on a true result alone; on false the caller's string keeps its old value.
    AOtherBookingNo = other;
    return true;
}

bool TBookingManager::IsVehicleCheckingOutElsewhere(const QString& ABookingNo, const QString& ARegistrationNo,
                                                    QString& AOtherBookingNo)
{
    return IsVehicleElsewhere(QStringLiteral("= 'CHECKING OUT'"), ABookingNo, ARegistrationNo, AOtherBookingNo);
}

bool TBookingManager::IsVehicleOutElsewhere(const QString& ABookingNo, const QString& ARegistrationNo, QString& AOtherBookingNo)
{
    return IsVehicleElsewhere(QStringLiteral("in ('ON HIRE', 'CHECKING OUT')"), ABookingNo, ARegistrationNo, AOtherBookingNo);
}

void RegisterBookingManagerUnit()
{
    // The cast picks the IBookingManager base out of the manager's two bases, as the registry is
    // keyed by that interface.
    TUIManagerRegistry::Register<IBookingManager>([] { return static_cast<IBookingManager*>(TBookingManager::GetInstance()); });
}
