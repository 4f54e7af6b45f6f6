#pragma once

#include "Common/qmSecuredControl.h"
#include "ui/Forms.h"

#include <QObject>
#include <QString>

// The default texts of what record a window shows; the rights check writes them into audit rows.
class TSecurityData : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    QString TopicId;
    QString Topic;
    QString Reference;
};

// The root of every window: its security identity.
class TfrmQuorvelForm : public TForm, public ISecuredControl
{
    Q_OBJECT
public:
    explicit TfrmQuorvelForm(QWidget* AOwner = nullptr);
    ~TfrmQuorvelForm() override;

    TSecurityData* SecurityData() const { return m_securityData; }

    int FormNumber = 0;
    // Overrides of the security data's texts; empty by default.
    QString Reference;
    QString TopicId;
    QString CaptionSuffix;
    QString Topic;
    bool ForceSecurity = false;
    bool ForceAudit = false;
    bool ForceNote = false;

    QObject* GetOwnerForm() override { return parent(); }
    // The component name up to the first "_".
    QString GetItemName() override;
    // The caption up to and including the first ":", without "_".
    QString GetCaption() override;
    int GetFormNumber() override { return FormNumber; }
    QString GetFullCaption() override;
    QString GetFormCaption() override { return QString(); }
    QString GetFormName() override { return QString(); }
    QString GetReference() override;
    QString GetTopicId() override;
    QString GetTopic() override;
    bool GetForceSecurity() override { return ForceSecurity; }
    void SetForceSecurity(bool AValue) override { ForceSecurity = AValue; }
    bool GetForceNote() override { return ForceNote; }
    void SetForceNote(bool AValue) override { ForceNote = AValue; }
    bool GetForceAudit() override { return ForceAudit; }
    void SetForceAudit(bool AValue) override { ForceAudit = AValue; }

    static void CopyToClipboard(const QString& AText);

    // The editors of the permission policy (Ctrl+F10 and Ctrl+F11). Each opens only after
    // the rights check of the security setup item, whose refusal raises its message; the
    // tables are read again first and saved in one transaction after OK (the server asks
    // the same right). False when refused or cancelled; a cancelled or failed edit leaves the
    // tables as they were read.
    bool EditFormPolicy();
    bool EditUsersAndGroups();
    void ShowPolicyLogin();

protected:
    // The administration keys, only with SECURITY__ADMIN_ENABLED on and Ctrl held: F8
    // re-applies the policy (which restricts nothing: its manager is never active), F9 shows
    // its log-in dialog, F10 and F11 its editors.
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    // Without key preview the window sees the keys its controls leave.
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    TSecurityData* m_securityData;
};
