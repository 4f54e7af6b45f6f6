/*
 * Opens the security setup window once the user's right to it is checked: the window is registered
 * against its data module class, and the form manager is then handed a new data module of that
 * class.
 */
#include "uSecuritySetupUIManager.h"

#include "UdmSecuritySetup.h"
#include "UfrmSecuritySetup.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uGlobalCC.h"

void TSecuritySetupUIManager::RegisterForms()
{
    TFormManager::RegisterForm(QString::fromLatin1(TdmSecuritySetup::staticMetaObject.className()),
                               [](TComponent* ADataModule) {
                                   auto* dm = qobject_cast<TdmSecuritySetup*>(ADataModule);
                                   // A data module of another class gives false, and no window
                                   // opens.
                                   if (!dm)
                                       return false;
                                   TfrmSecuritySetup form(dm);
                                   return form.ShowModal() == mrOk;
                               });
}

bool TSecuritySetupUIManager::ShowSecuritySetup()
{
    if (!TdmSecurity::CheckSecuritySetupRight(QStringLiteral("Security Setup")))
        return false;
    RegisterForms();
    TdmSecuritySetup dm(nullptr, GlobalCC() ? GlobalCC()->kbmmwPlClient() : nullptr);
    TFormManager manager;
    // The local manager stands in when there is no shared one.
    return (FormManager() ? FormManager() : &manager)->ShowForm(&dm);
}
