/*
 * Provides the shared manager of this family and turns errors reported by its base class into
 * EGroupPropertyManager; asking it to create a component raises the same type.
 */
#include "Source/tariffs/uGroupProperty.h"

TGroupPropertyManager::TGroupPropertyManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject,
                                  [](const QString& AMessage) { throw EGroupPropertyManager(AMessage); })
{}

TGroupPropertyManager* TGroupPropertyManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TGroupPropertyManager>();
}

TqmBusinessComponent* TGroupPropertyManager::CreateBusinessComponent()
{
    throw EGroupPropertyManager(QStringLiteral("Not implemented!"));
}
