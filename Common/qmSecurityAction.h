/*
 * Joins a Qt action with the identity that the security manager judges. Execute passes the action
 * itself to the manager as an ISecuredControl, and the identity getters then answer from the
 * action's name and text, from m_identity and from the owning window.
 */
#pragma once

#include "Common/qmSecuredControl.h"
#include "Common/qmSecuredIdentity.h"

#include <QAction>

// An action that asks the security manager before it executes.
class TqmSecurityAction : public QAction, public ISecuredControl
{
    Q_OBJECT
    Q_PROPERTY(bool CheckSecurity READ CheckSecurity WRITE SetCheckSecurity)
    Q_PROPERTY(bool ForceSecurity READ GetForceSecurity WRITE SetForceSecurity)
    Q_PROPERTY(bool ForceNote READ GetForceNote WRITE SetForceNote)
    Q_PROPERTY(bool ForceAudit READ GetForceAudit WRITE SetForceAudit)
    Q_PROPERTY(QString SecurityOverrideName READ SecurityOverrideName WRITE SetSecurityOverrideName)
public:
    // The owner matters beyond lifetime: the owning window is found by climbing from it, and
    // without one the form name and form caption are empty.
    explicit TqmSecurityAction(QObject* AOwner = nullptr);

    bool CheckSecurity() const { return m_checkSecurity; }
    void SetCheckSecurity(bool AValue) { m_checkSecurity = AValue; }
    QString SecurityOverrideName() const { return m_securityOverrideName; }
    void SetSecurityOverrideName(const QString& AValue) { m_securityOverrideName = AValue; }
    // This is the stored number as it is; GetFormNumber replaces a 0 with the owning window's
    // number and keeps the result.
    int FormNumber() const { return m_identity.FormNumber; }
    void SetFormNumber(int AValue) { m_identity.FormNumber = AValue; }
    QString ItemSuffix() const { return m_identity.ItemSuffix; }
    void SetItemSuffix(const QString& AValue) { m_identity.ItemSuffix = AValue; }

    // Triggers the action unless CheckSecurity is set and the security manager refuses it;
    // false when refused.
    virtual bool Execute();

    QObject* GetOwnerForm() override;
    QString GetItemName() override;
    // Keeps the accelerator marks and leaves out the suffix, unlike GetFullCaption.
    QString GetCaption() override;
    int GetFormNumber() override;
    QString GetFullCaption() override;
    QString GetFormCaption() override;
    QString GetFormName() override;
    QString GetReference() override;
    QString GetTopicId() override;
    QString GetTopic() override;
    // The three Force flags are only stored here. Execute does not look at them, so their effect
    // lies with whoever reads the identity.
    bool GetForceSecurity() override { return m_identity.ForceSecurity; }
    void SetForceSecurity(bool AValue) override { m_identity.ForceSecurity = AValue; }
    bool GetForceNote() override { return m_identity.ForceNote; }
    void SetForceNote(bool AValue) override { m_identity.ForceNote = AValue; }
    bool GetForceAudit() override { return m_identity.ForceAudit; }
    void SetForceAudit(bool AValue) override { m_identity.ForceAudit = AValue; }

private:
    ISecuredControl* OwnerIdentity();

    // On by default, so a new action is checked until someone switches that off.
    bool m_checkSecurity = true;
    QString m_securityOverrideName;
    TSecuredIdentity m_identity;
};

// A caption without its accelerator marks: every single "&" dropped, "&&" kept as "&".
QString StripAccelerators(const QString& ACaption);
