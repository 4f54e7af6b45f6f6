/*
 * Hands the base manager a callback that throws EKTNMembershipManager, and gets the shared
 * instance through the base's typed lookup.
 */
#include "Source/tariffs/uKTNMembership.h"

TKTNMembershipManager::TKTNMembershipManager(TComponent* AOwner)
    : TQmComponentManager(AOwner, staticMetaObject,
                          [](const QString& AMessage) { throw EKTNMembershipManager(AMessage); })
{}

TKTNMembershipManager* TKTNMembershipManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TKTNMembershipManager>();
}
