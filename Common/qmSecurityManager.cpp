/*
 * Keeps one security manager per process behind a file-local pointer. The constructor sets the
 * pointer, SecurityManager creates or returns the object, and FreeSecurityManager ends it. Access
 * questions pass from the public methods to the virtual Do methods of the concrete class.
 */
#include "Common/qmSecurityManager.h"

namespace {

TqmSecurityManager* instance = nullptr;

} // namespace

TqmSecurityManager::TqmSecurityManager(TComponent* AOwner) : TQmComponent(AOwner)
{
    if (instance)
        throw EqmSecurityManager(QStringLiteral("Singleton violation for TqmSecurityManager"));
    instance = this;
}

TqmSecurityManager::~TqmSecurityManager()
{
    if (instance == this)
        instance = nullptr;
}

bool TqmSecurityManager::HasAccess(ISecuredControl* ASecuredControl)
{
    return DoHasAccess(ASecuredControl);
}

bool TqmSecurityManager::IsGranted(const QString& AItemName)
{
    return DoIsGranted(AItemName);
}

bool TqmSecurityManager::DoIsGranted(const QString&)
{
    return false;
}

TqmSecurityManager* SecurityManager(TComponentClass AManagerClass)
{
    // The class must match exactly; a base or derived class of the running manager is refused too.
    if (instance && AManagerClass && instance->metaObject() != AManagerClass)
        throw EqmSecurityManager(QStringLiteral("SecurityManager of type ") + instance->ClassName()
                                 + QStringLiteral(" already constructed"));
    if (!instance && AManagerClass) {
        if (!AManagerClass->inherits(&TqmSecurityManager::staticMetaObject))
            throw EqmSecurityManager(QStringLiteral("No SecurityManager class available to construct"));
        // The result can be dropped because the constructor has already stored the object in
        // instance.
        TQmComponent::CreateComponent(AManagerClass, nullptr);
    }
    if (!instance)
        throw EqmSecurityManager(QStringLiteral("No SecurityManager class available to construct"));
    return instance;
}

void FreeSecurityManager()
{
    // With the pointer cleared first, a plain SecurityManager() call during destruction throws and
    // cannot return a half-destroyed object.
    TqmSecurityManager* manager = instance;
    instance = nullptr;
    delete manager;
}
