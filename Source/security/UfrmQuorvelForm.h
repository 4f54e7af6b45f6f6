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

private:
    TSecurityData* m_securityData;
};
