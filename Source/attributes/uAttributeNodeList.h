#pragma once

#include "Common/qmExceptions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class QTreeWidgetItem;

VCL_DECLARE_EXCEPTION(EAttributeNodeList, Exception)

// The bookkeeping of one row of an attribute grid.
struct TAttributeNode
{
    enum TKind { nkGroup = 0, nkAttribute = 1 };

    QString DefinitionKey;
    TKind Kind = nkAttribute;
    int GroupIndex = 0;
    QTreeWidgetItem* GridRow = nullptr;
    bool Mandatory = false;
    QString ParentGroupKey;
    quint8 DataType = 0;
    QString SubTypeID;
    // Further definitions of the same caption and type the row stands for (search; the editor
    // writes the row's value to each).
    QStringList ExtraKeys;
    // A list row's item texts in list order; with MultiSelect the ticked ones are the set bits
    // of Mask (bit n: the item at position n).
    QStringList Items;
    bool MultiSelect = false;
    quint64 Mask = 0;
    // A value was shown or typed; a row without one takes no part.
    bool HasValue = false;
};

// The nodes of a grid in the order they were added; cleared with the grid.
class TAttributeNodeList
{
public:
    TAttributeNode* Add(std::unique_ptr<TAttributeNode> ANode);
    TAttributeNode* FindByKey(const QString& ADefinitionKey) const;
    // The row of a definition, its own or the one it was merged into.
    TAttributeNode* FindByAnyKey(const QString& ADefinitionKey) const;
    TAttributeNode* FindByRow(const QTreeWidgetItem* ARow) const;
    int Count() const { return int(m_nodes.size()); }
    TAttributeNode* At(int AIndex) const { return m_nodes[size_t(AIndex)].get(); }
    void Clear() { m_nodes.clear(); }
    // The first row a definition may share: not of its own sub type, a group by caption
    // (only while merging), an attribute by caption and data type.
    TAttributeNode* FindMatch(bool AGroup, const QString& ACaption, quint8 ADataType, const QString& AEntitySubType,
                              bool AMerging) const;

private:
    std::vector<std::unique_ptr<TAttributeNode>> m_nodes;
};

// The texts of the set bits of a mask, in list order, joined by ";".
QString MultiSelectText(const QStringList& AItems, quint64 AMask);
// The mask of the items named in a ";"-joined text (split at ";" only).
quint64 MultiSelectMask(const QStringList& AItems, const QString& AText);
