/*
 * Discards the errors it is asked to report, and registers that behaviour as the program's error
 * controller.
 */
#include "ClientCommon/uQuorvelClientErrorController.h"

void TQuorvelClientErrorController::ReportErrors(const QString&, bool) {}

void RegisterQuorvelClientErrorControllerUnit()
{
    TqmErrorControllerManager::GetInstance()->RegisterErrorControllerClass(
        &ErrorControllerClassOf<TQuorvelClientErrorController>);
}
