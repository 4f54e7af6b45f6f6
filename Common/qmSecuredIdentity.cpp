/*
 * Answers for a secured item by combining its own state with what its owning window reports; a
 * null owner is accepted throughout.
 */
#include "Common/qmSecuredIdentity.h"

QString TSecuredIdentity::WithSuffix(const QString& AText) const
{
    return ItemSuffix.isEmpty() ? AText : AText + u'.' + ItemSuffix;
}

int TSecuredIdentity::GetFormNumber(ISecuredControl* AOwner)
{
    // 0 means not yet known. Once the owner answers, say, 7, that number stays; an answer of 0 is
    // asked for again next time.
    if (FormNumber == 0 && AOwner)
        FormNumber = AOwner->GetFormNumber();
    return FormNumber;
}

QString TSecuredIdentity::GetFormCaption(ISecuredControl* AOwner) const
{
    return AOwner ? AOwner->GetFullCaption() : QString();
}

QString TSecuredIdentity::GetFormName(ISecuredControl* AOwner) const
{
    return AOwner ? AOwner->GetItemName() : QString();
}

// If the owner reports "A1" and then nothing, both calls return "A1"; a later "B2" replaces it.
QString TSecuredIdentity::Follow(QString& AKept, const QString& AOwnerValue)
{
    if (!AOwnerValue.isEmpty())
        AKept = AOwnerValue;
    return AKept;
}

QString TSecuredIdentity::GetReference(ISecuredControl* AOwner)
{
    return Follow(m_reference, AOwner ? AOwner->GetReference() : QString());
}

QString TSecuredIdentity::GetTopicId(ISecuredControl* AOwner)
{
    return Follow(m_topicId, AOwner ? AOwner->GetTopicId() : QString());
}

QString TSecuredIdentity::GetTopic(ISecuredControl* AOwner)
{
    return Follow(m_topic, AOwner ? AOwner->GetTopic() : QString());
}
