#pragma once

#include "Source/security/UfrmQuorvelForm.h"
#include "memtable/DBTypes.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <memory>

class QAction;
class QComboBox;
class QMenu;
class QStackedWidget;
class TAttributeDefinition;
class TListAssignment;
class TToolBar;
class TframeAttributeGroupDetails;
class TframeAttributeProperties;

// "Attributes": the entity types, their sub types, groups and attributes as a tree, with the
// details of the focused group or attribute on the right. Closing the window saves it.
class TfrmAttributeList : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    // What a tree node stands for; owned by its tree item.
    struct TAttributeNode
    {
        enum TKind { nkEntity = 0, nkGroup = 1, nkAttribute = 2 };
        QString Key;
        TKind Kind = nkEntity;
        QString EntityType;
        int GroupIndex = 0;
        TBookmark Bookmark;
        QString SubTypeID;
        QString SubType;
    };
    class TNodeItem : public QTreeWidgetItem
    {
    public:
        using QTreeWidgetItem::QTreeWidgetItem;
        TAttributeNode Node;
    };

    explicit TfrmAttributeList(QWidget* AOwner = nullptr);
    ~TfrmAttributeList() override;

    // Shows the loaded definitions modally; the window saves as it closes.
    int Execute(TAttributeDefinition* ADefinitions);
    void BuildTree();

    void NewGroup();
    void NewAttribute();
    void DeleteNode();
    void MoveUp();
    void MoveDown();
    // Drops ASource on ATarget as a drag within the tree does; false when nothing moves.
    bool DropNode(QTreeWidgetItem* ASource, QTreeWidgetItem* ATarget);
    // Renumbers the siblings 1-based and sends definitions and list assignments in one transaction.
    void SaveAll();
    // Rows changed and not yet stored.
    bool HasPendingChanges();

    TNodeItem* FocusedNode() const;
    TAttributeDefinition* Definitions() const { return m_definitions; }
    TListAssignment* Assignments() const { return m_assignments.get(); }

    QComboBox* cbEntity;
    QComboBox* cbClientType;
    QComboBox* lcbVehicleCategoryType;
    QComboBox* lcbVehicleModel;
    QWidget* pnlClient;
    QWidget* pnlVehicle;
    QTreeWidget* tvAttributes;
    QAction* actSave;
    QAction* actNewGroup;
    QAction* actNewAttribute;
    QAction* actDelete;
    QAction* actMoveUp;
    QAction* actMoveDown;
    TToolBar* tbActions;
    QMenu* pmActions;
    QStackedWidget* pnlDetails;
    TframeAttributeGroupDetails* frameGroupDetails;
    TframeAttributeProperties* frameProperties;

protected:
private:
    TNodeItem* AddNode(QTreeWidgetItem* AParent, const QString& ACaption, const TAttributeNode& ANode);
    void AddDefinitions(QTreeWidgetItem* AParent, const QString& AEntityType, const QString& ASubType,
                        const QString& ASubTypeID, const QString& AParentGroupID);
    void AddSubTypeContainer(const QString& ACaption, const QString& AEntityType, const QString& ASubType,
                             const QList<QPair<QString, QString>>& AChildren, bool ASingle);
    void RefreshNode(TNodeItem* AItem);
    void FocusChanged();
    void UpdateActions();
    void AddNew(bool AGroup);
    void MoveBy(int ADelta);
    void Renumber(QTreeWidgetItem* AParent);
    void LoadFilterLookups();

    TAttributeDefinition* m_definitions = nullptr;
    std::unique_ptr<TListAssignment> m_assignments;
    bool m_building = false;
};

// The drag and drop of the attribute tree goes through the window's rules.
class TAttributeTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TAttributeTree(TfrmAttributeList* AWindow);

protected:
    void dropEvent(QDropEvent* AEvent) override;

private:
    TfrmAttributeList* m_window;
};
