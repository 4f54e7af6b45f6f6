/*
 * Builds the error text for a controller and holds the one factory function from which controllers
 * are made. RegisterErrorControllerClass has to run before the first CreateErrorController call,
 * otherwise that call throws. Nothing here clears or replaces a registered factory.
 */
#include "Common/qmErrorController.h"

#include "Common/qmUtils.h"

TqmErrorController::TqmErrorController(const QString&) {}

TqmErrorController::~TqmErrorController() = default;

void TqmErrorController::AddError(const QString& AMessage, const std::exception* E)
{
    QString description;
    // Without an exception the description stays empty and the message is stored alone.
    if (E)
        description = QStringLiteral(": With Exception '") + ExceptionClassName(*E)
                      + QStringLiteral("' having message: ") + ExceptionMessage(*E);
    m_errors.Add(AMessage + description);
}

TqmErrorControllerManager::TqmErrorControllerManager(TComponent* AOwner) : TQmComponentManager(AOwner, staticMetaObject)
{}

TqmErrorControllerManager::TqmErrorControllerManager(TComponent* AOwner, const QMetaObject& AClass)
    : TQmComponentManager(AOwner, AClass)
{}

TqmErrorControllerManager* TqmErrorControllerManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TqmErrorControllerManager>();
}

void TqmErrorControllerManager::RegisterErrorControllerClass(TqmErrorControllerClass AClass)
{
    // Only the presence of a factory is tested, so registering the same class twice throws as
    // well.
    if (m_errorControllerClass)
        throw EErrorControllerManager(QStringLiteral("ErrorControllerClass already registered."));
    m_errorControllerClass = AClass;
}

TqmErrorController* TqmErrorControllerManager::CreateErrorController(const QString& AName) const
{
    if (!m_errorControllerClass)
        throw EErrorControllerManager(QStringLiteral("An ErrorControllerClass has not been registered."));
    return m_errorControllerClass(AName);
}
