#pragma once

#include "Common/qmExceptions.h"
#include "Source/attributes/uAttributeNodeList.h"

#include <QFrame>
#include <QList>
#include <QStringList>

class TResolveBatch;
class QTreeWidgetItem;
class TAttributeDefinition;
class TAttributeValueReadWriter;
class TDataSet;
class TListItemRecord;
class TPropertyGrid;
class TPropertyRow;

VCL_DECLARE_EXCEPTION(EframeEntityAttributeEditor, Exception)

// The attributes of one record in a property grid: groups as category rows, one editor per
// data type, same-named groups and attributes of the record's sub types merged into one row.
class TframeEntityAttributeEditor : public QFrame
{
    Q_OBJECT
public:
    explicit TframeEntityAttributeEditor(QWidget* AParent = nullptr);
    ~TframeEntityAttributeEditor() override;

    // The definitions are loaded for the entity type and the same sub-type pairs.
    void InitialiseWithSubTypes(const QString& AEntityType, const QStringList& AEntitySubTypes,
                                const QStringList& AEntitySubTypeIDs, TAttributeDefinition* ADefinitions,
                                TAttributeValueReadWriter* AReadWriter, const QString& AEntityID,
                                const QList<TDataSet*>& ADataSets, const QStringList& AExclusionList = {});
    // EAttributeNodeList "Please make sure you have filled in the following: ..." when a
    // mandatory row is empty; nothing is written then.
    // With ABatch the value rows join that save instead of being stored now.
    void SaveValues(TAttributeDefinition* ADefinitions, TAttributeValueReadWriter* AReadWriter,
                    const QString& AEntityID, const QList<TDataSet*>& ADataSets, const QStringList& AExclusionList = {},
                    TResolveBatch* ABatch = nullptr);
    // The same checks and values without ApplyUpdates: the values stay in the read-writer's
    // rows for the caller's own transaction. True when a value was written.
    bool StageValues(TAttributeDefinition* ADefinitions, TAttributeValueReadWriter* AReadWriter,
                     const QString& AEntityID, const QList<TDataSet*>& ADataSets,
                     const QStringList& AExclusionList = {});

    TPropertyGrid* Grid() const { return m_grid; }
    const TAttributeNodeList& Nodes() const { return m_nodes; }
    // The value a row holds: a multi-select row's mask, else the editor's value (null when none).
    QVariant RowValue(const TAttributeNode* ANode) const;
    // Sets a row's value as the user would.
    void SetRowValue(TAttributeNode* ANode, const QVariant& AValue);

private:
    void AddLevel(const QString& AParentKey, QTreeWidgetItem* AParentRow, bool AMerging, const QString& ASubType,
                  const QString& ASubTypeID);
    QVariant SaveValue(const TAttributeNode* ANode) const;
    void ChooseMultiSelect(TPropertyRow* ARow);

    TPropertyGrid* m_grid;
    TAttributeNodeList m_nodes;
    QString m_entityType;
    TAttributeDefinition* m_definitions = nullptr;
    TAttributeValueReadWriter* m_readWriter = nullptr;
    QString m_entityID;
    QList<TDataSet*> m_dataSets;
    std::unique_ptr<TListItemRecord> m_listItems;
    QList<QTreeWidgetItem*> m_categories;
};

// Shared by the editor and the search frame.
namespace AttributeGrid {
QTreeWidgetItem* AddCategory(TPropertyGrid* AGrid, QTreeWidgetItem* AParent, const QString& ACaption);
TPropertyRow* AddRow(TPropertyGrid* AGrid, QTreeWidgetItem* AParent, const QString& AName, const QString& ACaption,
                     int AKind);
// Hides, in the order added, each category without a visible child at that moment.
void HideEmptyCategories(const QList<QTreeWidgetItem*>& ACategories);
// The keys of the list attributes among the loaded definitions; loads their list items
// (or the empty item query when there are none) into AItems.
void LoadListItems(TAttributeDefinition* ADefinitions, TListItemRecord* AItems);
} // namespace AttributeGrid
