#pragma once

#include "Common/qmClasses.h"
#include "Common/qmSecuredControl.h"

// The process-wide decision whether the person at the keyboard may use a secured thing now.
// The program registers its own class, which asks the rights module.
class TqmSecurityManager : public TQmComponent
{
    Q_OBJECT
public:
    // EqmSecurityManager "Singleton violation for TqmSecurityManager" for a second one.
    explicit TqmSecurityManager(TComponent* AOwner = nullptr);
    ~TqmSecurityManager() override;

    bool HasAccess(ISecuredControl* ASecuredControl);
    // Whether the logged-on user holds the item, asking nothing and writing nothing (what a
    // menu offers); the check itself still runs when the item is used.
    bool IsGranted(const QString& AItemName);

protected:
    virtual bool DoHasAccess(ISecuredControl* ASecuredControl) = 0;
    // Nothing is granted unless the manager's class says so.
    virtual bool DoIsGranted(const QString& AItemName);
};

// The manager, constructed from AManagerClass (a TqmSecurityManager class with an invokable
// owner constructor) when none exists. EqmSecurityManager "SecurityManager of type %s
// already constructed" when another class is asked for, "No SecurityManager class available
// to construct" when none exists and none is given.
TqmSecurityManager* SecurityManager(TComponentClass AManagerClass = nullptr);
// Shutdown: the global reference is cleared before the manager is destroyed.
void FreeSecurityManager();
