/*
 * Answers access questions by passing them to the TdmSecurity module, and refuses when there is no
 * control or no module to ask. RegisterSecurityUnit hands the lookup cache a factory for that
 * module before it sets up the manager.
 */
#include "uQuorvelSecurityManager.h"

#include "UdmSecurity.h"
#include "uGlobalCC.h"

TQuorvelSecurityManager::TQuorvelSecurityManager(TComponent* AOwner) : TqmSecurityManager(AOwner) {}

bool TQuorvelSecurityManager::DoHasAccess(ISecuredControl* ASecuredControl)
{
    if (!ASecuredControl)
        return false;
    const QString itemName = ASecuredControl->GetItemName();
    const QString fullCaption = ASecuredControl->GetFullCaption();
    const QString topicId = ASecuredControl->GetTopicId();
    const QString topic = ASecuredControl->GetTopic();
    ASecuredControl->GetReference();
    ASecuredControl->GetFormNumber();
    const bool forceSecurity = ASecuredControl->GetForceSecurity();
    const bool forceNote = ASecuredControl->GetForceNote();
    const bool forceAudit = ASecuredControl->GetForceAudit();
    const QString formCaption = ASecuredControl->GetFormCaption();
    const QString formName = ASecuredControl->GetFormName();
    // Fetched on each call and not kept, so a module made after this manager is still found.
    TdmSecurity* security = GetSecurity();
    if (!security)
        return false;
    return security->CheckSecurity(formName, formCaption, itemName, fullCaption, topicId, topic, forceSecurity,
                                   forceNote, forceAudit);
}

bool TQuorvelSecurityManager::DoIsGranted(const QString& AItemName)
{
    TdmSecurity* security = GetSecurity();
    return security && security->IsGranted(AItemName);
}

void RegisterSecurityUnit()
{
    // Only the factory is handed over here; the module it makes is owned by the TGlobalCC passed
    // in.
    TGlobalCC::RegisterRightsModuleClass([](TGlobalCC* AOwner) -> TComponent* { return new TdmSecurity(AOwner); });
    // The Q_INVOKABLE constructor is what allows an object to be made from this meta object.
    SecurityManager(&TQuorvelSecurityManager::staticMetaObject);
}
