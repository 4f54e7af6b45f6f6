/*
 * Keeps the nodes behind the rows of an attribute grid and converts multi-select lists between
 * text and bit mask. The searches walk the nodes in the order they were added, so the first match
 * wins.
 */
#include "Source/attributes/uAttributeNodeList.h"

#include <QTreeWidgetItem>

// The list takes ownership. Nodes live on the heap, so the returned pointer stays good while the
// vector grows, until Clear. ANode must not be null, as the searches dereference it.
TAttributeNode* TAttributeNodeList::Add(std::unique_ptr<TAttributeNode> ANode)
{
    m_nodes.push_back(std::move(ANode));
    return m_nodes.back().get();
}

TAttributeNode* TAttributeNodeList::FindByKey(const QString& ADefinitionKey) const
{
    for (const auto& n : m_nodes)
        if (n->DefinitionKey == ADefinitionKey)
            return n.get();
    return nullptr;
}

TAttributeNode* TAttributeNodeList::FindByAnyKey(const QString& ADefinitionKey) const
{
    for (const auto& n : m_nodes)
        if (n->DefinitionKey == ADefinitionKey || n->ExtraKeys.contains(ADefinitionKey))
            return n.get();
    return nullptr;
}

TAttributeNode* TAttributeNodeList::FindByRow(const QTreeWidgetItem* ARow) const
{
    for (const auto& n : m_nodes)
        if (n->GridRow == ARow)
            return n.get();
    return nullptr;
}

TAttributeNode* TAttributeNodeList::FindMatch(bool AGroup, const QString& ACaption, quint8 ADataType,
                                              const QString& AEntitySubType, bool AMerging) const
{
    if (AGroup && !AMerging)
        return nullptr;
    for (const auto& n : m_nodes) {
        // Definitions of one sub type keep separate rows, even with equal captions.
        if (AEntitySubType == n->SubTypeID)
            continue;
        // The caption is read from column 0 of the live row; a node without a row counts as having
        // an empty caption.
        const QString caption = n->GridRow ? n->GridRow->text(0) : QString();
        if (caption != ACaption)
            continue;
        if (AGroup && n->Kind == TAttributeNode::nkGroup)
            return n.get();
        if (!AGroup && n->Kind == TAttributeNode::nkAttribute && n->DataType == ADataType)
            return n.get();
    }
    return nullptr;
}

QString MultiSelectText(const QStringList& AItems, quint64 AMask)
{
    QStringList chosen;
    // A quint64 has 64 bits, so items from position 64 on are ignored. For A, B, C the mask 5
    // (bits 0 and 2) gives "A;C".
    for (int i = 0; i < AItems.size() && i < 64; ++i)
        if (AMask & (quint64(1) << i))
            chosen << AItems[i];
    return chosen.join(u';');
}

quint64 MultiSelectMask(const QStringList& AItems, const QString& AText)
{
    const QStringList parts = AText.split(u';');
    quint64 mask = 0;
    // Parts must equal the item text exactly, spaces and case included: for A, B, C the text "A;C"
    // gives 1 + 4 = 5, but "A; C" gives 1. Unknown parts are dropped.
    for (int i = 0; i < AItems.size() && i < 64; ++i)
        if (parts.contains(AItems[i]))
            mask |= quint64(1) << i;
    return mask;
}
