/*
 * Adds the secured-control interface to a widget class that has a text() method. Each control
 * keeps its own TSecuredIdentity, and the form, reference and topic queries combine it with the
 * identity of the owning window. AccessAllowed hands the control itself to the security manager,
 * which can ask for those answers through ISecuredControl. Derived classes call it before they
 * act.
 */
#pragma once

#include "Common/qmSecuredControl.h"
#include "Common/qmSecuredIdentity.h"
#include "Common/qmSecurityManager.h"

#include <QWidget>

// The security identity the program's secured controls share: the item is the control's
// name (with the optional suffix), its caption the control's text, and the rest comes from
// the owning window.
template <class TBase>
class TSecuredControl : public TBase, public ISecuredControl
{
public:
    // Qt's moc does not support class templates, so Q_OBJECT and the property macro belong in the
    // concrete controls.
    explicit TSecuredControl(QWidget* AParent = nullptr) : TBase(AParent) {}

    // This is the number stored on the control itself; GetFormNumber also takes the owner's
    // identity into account.
    int FormNumber() const { return m_identity.FormNumber; }
    void SetFormNumber(int AValue) { m_identity.FormNumber = AValue; }
    QString ItemSuffix() const { return m_identity.ItemSuffix; }
    void SetItemSuffix(const QString& AValue) { m_identity.ItemSuffix = AValue; }

    // The rights check for this control.
    bool AccessAllowed() { return SecurityManager()->HasAccess(this); }

    QObject* GetOwnerForm() override { return SecuredOwnerForm(this); }
    QString GetItemName() override { return m_identity.WithSuffix(this->objectName()); }
    // The bare text, whereas GetFullCaption passes the same text through WithSuffix.
    QString GetCaption() override { return this->text(); }
    int GetFormNumber() override { return m_identity.GetFormNumber(OwnerIdentity()); }
    QString GetFullCaption() override { return m_identity.WithSuffix(this->text()); }
    QString GetFormCaption() override { return m_identity.GetFormCaption(OwnerIdentity()); }
    QString GetFormName() override { return m_identity.GetFormName(OwnerIdentity()); }
    QString GetReference() override { return m_identity.GetReference(OwnerIdentity()); }
    QString GetTopicId() override { return m_identity.GetTopicId(OwnerIdentity()); }
    QString GetTopic() override { return m_identity.GetTopic(OwnerIdentity()); }
    bool GetForceSecurity() override { return m_identity.ForceSecurity; }
    void SetForceSecurity(bool AValue) override { m_identity.ForceSecurity = AValue; }
    bool GetForceNote() override { return m_identity.ForceNote; }
    void SetForceNote(bool AValue) override { m_identity.ForceNote = AValue; }
    bool GetForceAudit() override { return m_identity.ForceAudit; }
    void SetForceAudit(bool AValue) override { m_identity.ForceAudit = AValue; }

private:
    // Looked up on every call rather than cached, so no pointer to the owner is kept that could
    // outlive it.
    ISecuredControl* OwnerIdentity() { return SecuredIdentityOf(GetOwnerForm()); }

    TSecuredIdentity m_identity;
};

// The published force flags of a secured control.
#define QUORVEL_SECURED_PROPERTIES                                              \
    Q_PROPERTY(bool ForceSecurity READ GetForceSecurity WRITE SetForceSecurity) \
    Q_PROPERTY(bool ForceNote READ GetForceNote WRITE SetForceNote)             \
    Q_PROPERTY(bool ForceAudit READ GetForceAudit WRITE SetForceAudit)
