#pragma once

#include "Common/qmSecurityManager.h"

// The program's security manager: the secured thing's identity goes to the rights module.
class TQuorvelSecurityManager : public TqmSecurityManager
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TQuorvelSecurityManager(TComponent* AOwner = nullptr);

protected:
    // Refuses while no rights module exists (before the lookup tables are loaded).
    bool DoHasAccess(ISecuredControl* ASecuredControl) override;
    // The rights module's grant check of the logged-on user; false without the module.
    bool DoIsGranted(const QString& AItemName) override;
};

// Start-up: the lookup cache makes the rights module, and the manager is constructed.
void RegisterSecurityUnit();
