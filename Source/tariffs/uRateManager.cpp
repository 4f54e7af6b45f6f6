/*
 * Sets up the shared rate manager so that errors reported by its base class surface as
 * ERateManager; asking it for a business component raises the same exception.
 */
#include "Source/tariffs/uRateManager.h"

TRateManager::TRateManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject,
                                  [](const QString& AMessage) { throw ERateManager(AMessage); })
{}

TRateManager* TRateManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TRateManager>();
}

TqmBusinessComponent* TRateManager::CreateBusinessComponent()
{
    throw ERateManager(QStringLiteral("Not implemented!"));
}
