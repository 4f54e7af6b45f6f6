/*
 * Supplies the base manager with a callback that throws EKTNSchemeManager, and fetches the shared
 * instance by type.
 */
#include "Source/tariffs/uKTNSchemes.h"

TKTNSchemeManager::TKTNSchemeManager(TComponent* AOwner)
    : TQmComponentManager(AOwner, staticMetaObject, [](const QString& AMessage) { throw EKTNSchemeManager(AMessage); })
{}

TKTNSchemeManager* TKTNSchemeManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TKTNSchemeManager>();
}
