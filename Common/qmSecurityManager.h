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

protected:
    virtual bool DoHasAccess(ISecuredControl* ASecuredControl) = 0;
};

// The manager, constructed from AManagerClass (a TqmSecurityManager class with an invokable
// owner constructor) when none exists. EqmSecurityManager "SecurityManager of type %s
// already constructed" when another class is asked for, "No SecurityManager class available
// to construct" when none exists and none is given.
TqmSecurityManager* SecurityManager(TComponentClass AManagerClass = nullptr);
// Shutdown: the global reference is cleared before the manager is destroyed.
void FreeSecurityManager();
