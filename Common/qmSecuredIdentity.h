#pragma once

#include "Common/qmSecuredControl.h"

#include <QString>

// The state every secured control and action carries beside its own name and caption, and
// the answers that come from its owning window.
class TSecuredIdentity
{
public:
    int FormNumber = 1;
    QString ItemSuffix;
    bool ForceSecurity = false;
    bool ForceNote = false;
    bool ForceAudit = false;

    // AText, then "." and ItemSuffix when a suffix is set.
    QString WithSuffix(const QString& AText) const;
    // FormNumber; when it is 0, the owning window's number, which is then kept.
    int GetFormNumber(ISecuredControl* AOwner);
    QString GetFormCaption(ISecuredControl* AOwner) const;
    QString GetFormName(ISecuredControl* AOwner) const;
    // The owning window's current text, kept so that a thing whose window has cleared its
    // record still names the last one; it follows the window when the window shows another.
    QString GetReference(ISecuredControl* AOwner);
    QString GetTopicId(ISecuredControl* AOwner);
    QString GetTopic(ISecuredControl* AOwner);

private:
    static QString Follow(QString& AKept, const QString& AOwnerValue);

    QString m_reference;
    QString m_topicId;
    QString m_topic;
};
