/*
 * Runs the nominal code editor from a local module that is gone once Execute returns.
 */
#include "AccountingInterface/uNominalCodesUIManager.h"

#include "AccountingInterface/UdmNominalCodes.h"

void TNominalCodesUIManager::ShowNominalCodes()
{
    TdmNominalCodes module;
    module.Execute();
}

TNominalCodesUIManager* NominalCodesUIManager()
{
    return TNominalCodesUIManager::GetInstance();
}
