#include "uSecuritySetupUIManager.h"

#include "UdmSecuritySetup.h"
#include "UfrmSecuritySetup.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uGlobalCC.h"

namespace {

// The item the server checks too before it takes a change of the rights model.
const QString SecuritySetupItem = QStringLiteral("frmFrontScreen.SecuritySetup");

} // namespace

void TSecuritySetupUIManager::RegisterForms()
{
    TFormManager::RegisterForm(QString::fromLatin1(TdmSecuritySetup::staticMetaObject.className()),
                               [](TComponent* ADataModule) {
                                   auto* dm = qobject_cast<TdmSecuritySetup*>(ADataModule);
                                   if (!dm)
                                       return false;
                                   TfrmSecuritySetup form(dm);
                                   return form.ShowModal() == mrOk;
                               });
}

bool TSecuritySetupUIManager::ShowSecuritySetup()
{
    TdmSecurity* security = GetSecurity();
    if (!security)
        throw ESecuritySetupUIManager(QStringLiteral("The rights are not loaded yet"));
    const QString site = TdmSecurity::CurrentSite()();
    if (!security->CheckSecurityItem(SecuritySetupItem, QString(), QStringLiteral("Security Setup"), QString(), QString(),
                                     site, false, false, false, QStringLiteral("Front Screen"),
                                     QStringLiteral("Security Setup")))
        return false;
    RegisterForms();
    TdmSecuritySetup dm(nullptr, GlobalCC() ? GlobalCC()->kbmmwPlClient() : nullptr);
    TFormManager manager;
    return (FormManager() ? FormManager() : &manager)->ShowForm(&dm);
}
