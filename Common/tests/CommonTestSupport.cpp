/*
 * Gives framework tests a clean start: the singletons are freed first, because a live manager
 * refuses a second controller class registration.
 */
#include "CommonTestSupport.h"

TTestErrorController::TTestErrorController(const QString& AName) : TqmErrorController(AName)
{
    Names() << AName;
}

QStringList& TTestErrorController::Names()
{
    static QStringList names;
    return names;
}

void ResetFramework()
{
    FreeSingletonManager();
    TqmErrorControllerManager::GetInstance()->RegisterErrorControllerClass(
        &ErrorControllerClassOf<TTestErrorController>);
}
