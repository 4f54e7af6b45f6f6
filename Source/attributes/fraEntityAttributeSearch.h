#pragma once

#include "Source/attributes/uAttributeNodeList.h"

#include <QFrame>
#include <QList>

class QTreeWidgetItem;
class TAttributeDefinition;
class TListItemRecord;
class TPropertyGrid;

// The searchable attributes of one entity type as a property grid; the filled rows become a
// condition on ATTRIBUTE_VALUES that the searches put into their query. Same-named attributes
// of different sub types share one row.
class TframeEntityAttributeSearch : public QFrame
{
    Q_OBJECT
public:
    explicit TframeEntityAttributeSearch(QWidget* AParent = nullptr);
    ~TframeEntityAttributeSearch() override;

    // The definitions hold the searchable ones and every group of the entity type.
    void InitialiseForEntityType(const QString& AEntityType, TAttributeDefinition* ADefinitions);
    // The test that ENTITY_TYPE is the frame's, and for each filled row that the entity has a
    // value row of one of the row's definitions passing the row's value test; each row is a
    // sub-select of its own, so several rows find the entities having all of them. The empty
    // text when no row is filled.
    QString BuildSearchSQL() const;

    TPropertyGrid* Grid() const { return m_grid; }
    const TAttributeNodeList& Nodes() const { return m_nodes; }
    // Sets a row's value as the user would; an invalid value clears it.
    void SetRowValue(TAttributeNode* ANode, const QVariant& AValue);

private:
    void AddLevel(const QString& AParentKey, QTreeWidgetItem* AParentRow, bool AMerging);

    TPropertyGrid* m_grid;
    TAttributeNodeList m_nodes;
    QString m_entityType;
    TAttributeDefinition* m_definitions = nullptr;
    std::unique_ptr<TListItemRecord> m_listItems;
    QList<QTreeWidgetItem*> m_categories;
};
