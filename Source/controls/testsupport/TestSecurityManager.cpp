/*
 * Puts a scriptable security manager in force, along with an error controller that swallows
 * reports. Access questions are recorded in Asked; grant questions are checked against Withheld
 * instead and leave no record.
 */
#include "TestSecurityManager.h"

#include "Common/qmErrorController.h"

namespace {

class TTestControlsErrorController : public TqmErrorController
{
public:
    using TqmErrorController::TqmErrorController;
    void ReportErrors(const QString&, bool) override {}
};

} // namespace

TTestSecurityManager* TTestSecurityManager::Install()
{
    TqmErrorControllerManager* errors = TqmErrorControllerManager::GetInstance();
    // A controller class that is already registered stays in place.
    if (!errors->ErrorControllerClass())
        errors->RegisterErrorControllerClass(&ErrorControllerClassOf<TTestControlsErrorController>);
    // Frees the manager in force, so the next call creates one of this class and the cast holds.
    FreeSecurityManager();
    return static_cast<TTestSecurityManager*>(SecurityManager(&staticMetaObject));
}

bool TTestSecurityManager::DoIsGranted(const QString& AItemName)
{
    return Allow && !Withheld.contains(AItemName);
}

// Withheld plays no part here: only Allow decides.
bool TTestSecurityManager::DoHasAccess(ISecuredControl* AControl)
{
    Asked << AControl->GetFormName() + u'.' + AControl->GetItemName();
    return Allow;
}
