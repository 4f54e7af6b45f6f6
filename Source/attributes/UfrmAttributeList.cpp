/*
 * Runs the modal editor for attribute definitions, with a filtered tree on one side and the
 * details of the focused node on the other. Execute loads the assignments and filter lists, then
 * BuildTree turns the rows of m_definitions into nodes. Each group or attribute node keeps a
 * bookmark, through which focusing, moving, deleting and saving find its row again, so the
 * dataset's cursor is shared state that these methods move. The order of siblings lives in the
 * tree until Renumber writes it to the rows, which has to happen before changes are looked for or
 * stored.
 */
#include "Source/attributes/UfrmAttributeList.h"

#include "Common/uQuorvelDataLayer.h"
#include "Common/uResolveBatch.h"
#include "Source/attributes/fraAttributeGroupDetails.h"
#include "Source/attributes/fraAttributeProperties.h"
#include "Source/attributes/uAttributeDefinition.h"
#include "Source/attributes/uAttributeManager.h"
#include "Source/attributes/uListAssignment.h"
#include "Source/attributes/uListManager.h"
#include "Source/catalogue/uMakeModel.h"
#include "memtable/DataSet.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QAction* NewAction(QObject* AOwner, const char* AName, const QString& ACaption)
{
    auto* action = new QAction(ACaption, AOwner);
    action->setObjectName(QLatin1String(AName));
    return action;
}

// Marks the ALL entry of both vehicle filters. That entry sits at index 0, which is why BuildTree
// loops over the real entries from 1.
const QString AllKey = QStringLiteral("-1");

enum { ColCaption, ColFieldType, ColSearchable, ColMandatory };

// Posts a row still being edited so that its values count, which means that asking can alter the
// dataset's state. A null or closed dataset, or one that is not a TkbmCustomMemTable, counts as
// unchanged.
bool HasChanges(TDataSet* ADataSet)
{
    if (!ADataSet || !ADataSet->Active())
        return false;
    if (ADataSet->State() == dsEdit || ADataSet->State() == dsInsert)
        ADataSet->Post();
    auto* table = qobject_cast<TkbmCustomMemTable*>(ADataSet);
    return table && table->HasChanges();
}

// Qt ignores setExpanded on an item outside a tree, so the branch must already be attached when
// this is called.
void ExpandAll(QTreeWidgetItem* AItem)
{
    AItem->setExpanded(true);
    for (int i = 0; i < AItem->childCount(); ++i)
        ExpandAll(AItem->child(i));
}

} // namespace

TAttributeTree::TAttributeTree(TfrmAttributeList* AWindow) : QTreeWidget(AWindow), m_window(AWindow)
{
    setDragDropMode(QAbstractItemView::InternalMove);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
}

void TAttributeTree::dropEvent(QDropEvent* AEvent)
{
    // The tree moves nothing itself: the window applies its rules.
    QTreeWidgetItem* target = itemAt(AEvent->position().toPoint());
    // Pressing on a row to drag it makes it current, so the current item stands for the dragged
    // one. A drag from another widget gives null and is dropped without effect.
    QTreeWidgetItem* source = AEvent->source() == this ? currentItem() : nullptr;
    // Reporting IgnoreAction keeps the view that started the drag from removing the dragged row
    // afterwards, as it would after a move.
    AEvent->setDropAction(Qt::IgnoreAction);
    AEvent->accept();
    if (source && target)
        m_window->DropNode(source, target);
}

// Builds the controls and their connections but reads no data. Until Execute sets m_definitions,
// BuildTree returns at once.
TfrmAttributeList::TfrmAttributeList(QWidget* AOwner) : TfrmQuorvelForm(AOwner)
{
    setObjectName(QStringLiteral("frmAttributeList"));
    SetCaption(QStringLiteral("Attributes"));
    resize(900, 560);

    cbEntity = new QComboBox(this);
    cbEntity->setObjectName(QStringLiteral("cbEntity"));
    cbEntity->addItems({QStringLiteral("CLIENT"), QStringLiteral("VEHICLE"), QStringLiteral("VEHICLE_SALES")});
    pnlClient = new QWidget(this);
    cbClientType = new QComboBox(pnlClient);
    cbClientType->setObjectName(QStringLiteral("cbClientType"));
    cbClientType->addItems({QStringLiteral("Both"), QStringLiteral("Private"), QStringLiteral("Company")});
    auto* client = new QFormLayout(pnlClient);
    client->addRow(QStringLiteral("Client Type"), cbClientType);
    pnlVehicle = new QWidget(this);
    lcbVehicleCategoryType = new QComboBox(pnlVehicle);
    lcbVehicleCategoryType->setObjectName(QStringLiteral("lcbVehicleCategoryType"));
    lcbVehicleModel = new QComboBox(pnlVehicle);
    lcbVehicleModel->setObjectName(QStringLiteral("lcbVehicleModel"));
    auto* vehicle = new QFormLayout(pnlVehicle);
    vehicle->addRow(QStringLiteral("Vehicle Category Type"), lcbVehicleCategoryType);
    vehicle->addRow(QStringLiteral("Vehicle Model"), lcbVehicleModel);

    tvAttributes = new TAttributeTree(this);
    tvAttributes->setObjectName(QStringLiteral("tvAttributes"));
    tvAttributes->setColumnCount(4);
    tvAttributes->setHeaderLabels({QStringLiteral("Caption"), QStringLiteral("Field Type"),
                                   QStringLiteral("Searchable"), QStringLiteral("Mandatory")});
    // The order of the rows is data here, since Renumber turns it into the group index; sorting by
    // a column would overwrite it.
    tvAttributes->setSortingEnabled(false);
    tvAttributes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvAttributes->header()->resizeSection(ColCaption, 260);

    actSave = NewAction(this, "actSave", QStringLiteral("&Save"));
    actNewGroup = NewAction(this, "actNewGroup", QStringLiteral("New &Group"));
    actNewAttribute = NewAction(this, "actNewAttribute", QStringLiteral("New &Attribute"));
    actDelete = NewAction(this, "actDelete", QStringLiteral("&Delete"));
    actMoveUp = NewAction(this, "actMoveUp", QStringLiteral("Move &Up"));
    actMoveDown = NewAction(this, "actMoveDown", QStringLiteral("Move &Down"));
    actDelete->setEnabled(false);
    // Only closes the window with mrOk. Execute does the storing once ShowModal has returned.
    connect(actSave, &QAction::triggered, this, [this] { SetModalResult(mrOk); });
    connect(actNewGroup, &QAction::triggered, this, &TfrmAttributeList::NewGroup);
    connect(actNewAttribute, &QAction::triggered, this, &TfrmAttributeList::NewAttribute);
    connect(actDelete, &QAction::triggered, this, &TfrmAttributeList::DeleteNode);
    connect(actMoveUp, &QAction::triggered, this, &TfrmAttributeList::MoveUp);
    connect(actMoveDown, &QAction::triggered, this, &TfrmAttributeList::MoveDown);
    tbActions = new TToolBar(this);
    tbActions->setObjectName(QStringLiteral("tbActions"));
    pmActions = new QMenu(this);
    pmActions->setObjectName(QStringLiteral("pmActions"));
    for (QAction* a : {actSave, actNewGroup, actNewAttribute, actDelete, actMoveUp, actMoveDown}) {
        tbActions->AddToolButton(a);
        pmActions->addAction(a);
    }
    tvAttributes->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tvAttributes, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& APos) { pmActions->popup(tvAttributes->viewport()->mapToGlobal(APos)); });

    frameGroupDetails = new TframeAttributeGroupDetails(this);
    frameProperties = new TframeAttributeProperties(this);
    pnlDetails = new QStackedWidget(this);
    // The order of the pages matters, as FocusChanged selects them by number: 0 blank, 1 group, 2
    // attribute.
    pnlDetails->addWidget(new QWidget(pnlDetails));
    pnlDetails->addWidget(frameGroupDetails);
    pnlDetails->addWidget(frameProperties);
    // Shared by both detail frames. It redraws the focused node from its row and then stores
    // everything pending, including moves and rows added elsewhere in the tree.
    frameGroupDetails->OnSaved = [this] {
        if (TNodeItem* item = FocusedNode())
            RefreshNode(item);
        SaveAll();
    };
    frameProperties->OnSaved = frameGroupDetails->OnSaved;

    auto* filter = new QHBoxLayout;
    auto* entity = new QFormLayout;
    entity->addRow(QStringLiteral("Entity"), cbEntity);
    filter->addLayout(entity);
    filter->addWidget(pnlClient);
    filter->addWidget(pnlVehicle);
    filter->addStretch();
    auto* splitter = new QSplitter(this);
    splitter->addWidget(tvAttributes);
    splitter->addWidget(pnlDetails);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbActions);
    layout->addLayout(filter);
    layout->addWidget(splitter, 1);

    // Clearing and filling the filter lists fires currentIndexChanged as well; m_building keeps
    // those signals from rebuilding the tree halfway through.
    auto rebuild = [this] {
        if (!m_building)
            BuildTree();
    };
    connect(cbEntity, &QComboBox::currentIndexChanged, this, rebuild);
    connect(cbClientType, &QComboBox::currentIndexChanged, this, rebuild);
    connect(lcbVehicleCategoryType, &QComboBox::currentIndexChanged, this, rebuild);
    connect(lcbVehicleModel, &QComboBox::currentIndexChanged, this, rebuild);
    connect(tvAttributes, &QTreeWidget::currentItemChanged, this, &TfrmAttributeList::FocusChanged);
}

// Defined here because the header only declares TListAssignment, and the unique_ptr needs the
// complete type to delete it.
TfrmAttributeList::~TfrmAttributeList() = default;

void TfrmAttributeList::LoadFilterLookups()
{
    m_building = true;
    lcbVehicleCategoryType->clear();
    lcbVehicleCategoryType->addItem(QStringLiteral("ALL"), AllKey);
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> types(
        dl->CreateQuery(nullptr, QStringLiteral("TVehicleCategoryType.LoadAllVehicleCategoryTypes")));
    dl->OpenQuery(types.get(), {}, true, rlkFromComment);
    for (types->First(); !types->Eof(); types->Next())
        lcbVehicleCategoryType->addItem(types->FieldByName(QStringLiteral("VEHICLE_CATEGORY_TYPE"))->AsString(),
                                        types->FieldByName(QStringLiteral("VEHICLE_CATEGORY_TYPE_ID"))->AsString());
    // Starts without a selection, so that BuildTree leaves out the category branch until the user
    // picks an entry; ALL would load every category.
    lcbVehicleCategoryType->setCurrentIndex(-1);
    lcbVehicleModel->clear();
    // The item data holds key, make and model in that order. BuildTree tests element 0 for ALL and
    // uses element 2 as the sub type ID.
    lcbVehicleModel->addItem(QStringLiteral("ALL - ALL"),
                             QStringList{AllKey, QStringLiteral("ALL"), QStringLiteral("ALL")});
    std::unique_ptr<TMakeModel> models = TMakeModelManager::GetInstance()->NewMakeModel();
    models->LoadSummaryMakeModels({});
    for (models->First(); !models->Eof(); models->Next())
        lcbVehicleModel->addItem(models->GetMake() + QStringLiteral(" - ") + models->GetModel(),
                                 QStringList{models->GetPkey(), models->GetMake(), models->GetModel()});
    lcbVehicleModel->setCurrentIndex(-1);
    m_building = false;
}

// ADefinitions stays the caller's and must live as long as the window uses it, as only a plain
// pointer is kept; the assignments belong to the window. The result is that of ShowModal, so a Yes
// to the question stores the changes without turning the result into mrOk.
int TfrmAttributeList::Execute(TAttributeDefinition* ADefinitions)
{
    m_definitions = ADefinitions;
    m_assignments = TListManager::GetInstance()->NewListAssignment();
    m_assignments->LoadByRelatedItemType(QStringLiteral("ATTRIBUTE"), true);
    LoadFilterLookups();
    BuildTree();
    const int result = ShowModal();
    // "&Save" stores; any other way out asks first when something is left to store.
    if (result == mrOk
        || (HasPendingChanges()
            && MessageDlg(QStringLiteral("Save the changes to the attributes?"), mtConfirmation, {mbYes, mbNo})
                   == mrYes))
        SaveAll();
    return result;
}

// Not a pure query: it first writes the order shown in the tree to the rows, which can itself
// create the changes it then finds. Renumber moves the cursor from row to row, so the position is
// noted before and restored after.
bool TfrmAttributeList::HasPendingChanges()
{
    if (!m_definitions || !m_definitions->IsActive())
        return false;
    // A move shows in the tree first; the order it gives is a change too.
    TDataSet* ds = m_definitions->GetDataset();
    const TBookmark current = ds->GetBookmark();
    for (int i = 0; i < tvAttributes->topLevelItemCount(); ++i)
        Renumber(tvAttributes->topLevelItem(i));
    if (!current.IsNull() && ds->BookmarkValid(current))
        ds->GotoBookmark(current);
    if (ds->State() == dsEdit || ds->State() == dsInsert)
        ds->Post();
    return HasChanges(m_definitions->GetDataset())
           || (m_assignments && m_assignments->IsActive() && HasChanges(m_assignments->GetDataset()));
}

// A null AParent makes a top-level item. The item belongs to the tree or to its parent, so callers
// must not delete it separately while keeping the parent's copy of it in use.
TfrmAttributeList::TNodeItem* TfrmAttributeList::AddNode(QTreeWidgetItem* AParent, const QString& ACaption,
                                                         const TAttributeNode& ANode)
{
    auto* item = AParent ? new TNodeItem(AParent) : new TNodeItem(tvAttributes);
    item->Node = ANode;
    item->setText(ColCaption, ACaption);
    return item;
}

// Fills the columns from the node's row and leaves the cursor on that row. Entity nodes have no
// row and keep the caption they were given. A group shows no field type and two unchecked boxes,
// whatever its row holds.
void TfrmAttributeList::RefreshNode(TNodeItem* AItem)
{
    TDataSet* ds = m_definitions->GetDataset();
    if (AItem->Node.Kind == TAttributeNode::nkEntity || !ds->BookmarkValid(AItem->Node.Bookmark))
        return;
    ds->GotoBookmark(AItem->Node.Bookmark);
    const bool group = AItem->Node.Kind == TAttributeNode::nkGroup;
    AItem->setText(ColCaption, m_definitions->GetAttributeName());
    AItem->setText(ColFieldType, group ? QString()
                                 : m_definitions->IsInternal()
                                     ? QStringLiteral("Internal Field")
                                     : TAttributeManager::DataTypeName(m_definitions->GetAttributeDataType()));
    AItem->setCheckState(ColSearchable, !group && m_definitions->GetSearchable() ? Qt::Checked : Qt::Unchecked);
    AItem->setCheckState(ColMandatory, !group && m_definitions->GetMandatory() ? Qt::Checked : Qt::Unchecked);
}

// Adds one level of rows below AParent and then calls itself for each group, with the group's key
// as the next AParentGroupID. Callers begin with an empty AParentGroupID.
void TfrmAttributeList::AddDefinitions(QTreeWidgetItem* AParent, const QString& AEntityType, const QString& ASubType,
                                       const QString& ASubTypeID, const QString& AParentGroupID)
{
    struct TRow
    {
        TAttributeNode Node;
    };
    // The rows are collected before any node is made, because RefreshNode moves the cursor and the
    // recursion sets a filter of its own; either would upset a walk still in progress.
    QList<TRow> rows;
    m_definitions->SetFilter(AEntityType, ASubType, ASubTypeID, AParentGroupID);
    TDataSet* ds = m_definitions->GetDataset();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        TAttributeNode n;
        n.Key = m_definitions->GetPkey();
        n.Kind = m_definitions->GetAttributeGroup() ? TAttributeNode::nkGroup : TAttributeNode::nkAttribute;
        n.EntityType = AEntityType;
        n.GroupIndex = m_definitions->GetGroupIndex();
        n.Bookmark = ds->GetBookmark();
        n.SubType = m_definitions->GetEntitySubType();
        n.SubTypeID = m_definitions->GetEntitySubTypeID();
        rows.append({n});
    }
    m_definitions->ClearFilter();
    for (const TRow& r : rows) {
        // After the last sibling with a smaller index.
        int position = 0;
        // Rows read with indexes 3, 1, 2 end up as 1, 2, 3. An equal index is not smaller, so a
        // row goes in front of a sibling that has the same number.
        for (int i = 0; i < AParent->childCount(); ++i)
            if (static_cast<TNodeItem*>(AParent->child(i))->Node.GroupIndex < r.Node.GroupIndex)
                position = i + 1;
        auto* item = new TNodeItem();
        item->Node = r.Node;
        AParent->insertChild(position, item);
        RefreshNode(item);
    }
    // Groups are filled once all siblings are in place. They are looked up by key, since later
    // insertions may have shifted their positions.
    for (const TRow& r : rows)
        if (r.Node.Kind == TAttributeNode::nkGroup)
            for (int i = 0; i < AParent->childCount(); ++i)
                if (static_cast<TNodeItem*>(AParent->child(i))->Node.Key == r.Node.Key)
                    AddDefinitions(AParent->child(i), AEntityType, ASubType, ASubTypeID, r.Node.Key);
}

// Adds a branch for one sub type with a node per ID below it. All these nodes keep the default
// kind nkEntity, so they cannot be moved or deleted, yet their SubType and SubTypeID are what
// AddNew copies into a new row. ASingle means the filter picked one entry, whose branch is then
// opened completely.
void TfrmAttributeList::AddSubTypeContainer(const QString& ACaption, const QString& AEntityType,
                                            const QString& ASubType, const QList<QPair<QString, QString>>& AChildren,
                                            bool ASingle)
{
    TAttributeNode container;
    container.Key = ASubType;
    container.EntityType = AEntityType;
    container.SubType = ASubType;
    TNodeItem* top = AddNode(nullptr, ACaption, container);
    for (const auto& [caption, id] : AChildren) {
        TAttributeNode n = container;
        n.SubTypeID = id;
        TNodeItem* child = AddNode(top, caption, n);
        AddDefinitions(child, AEntityType, ASubType, id, QString());
        if (ASingle)
            child->setExpanded(true);
    }
    top->setExpanded(true);
    if (ASingle)
        ExpandAll(top);
}

// Replaces the whole tree according to the filters. Clearing it deletes the items, so pointers to
// nodes taken earlier are no longer valid.
void TfrmAttributeList::BuildTree()
{
    if (!m_definitions)
        return;
    m_building = true;
    tvAttributes->clear();
    const QString entity = cbEntity->currentText();
    pnlClient->setVisible(entity == QLatin1String("CLIENT"));
    pnlVehicle->setVisible(entity == QLatin1String("VEHICLE"));
    // The entity's own top node takes the definitions requested with an empty sub type; those of a
    // particular sub type go into the containers built further down.
    auto topNode = [&](const QString& ACaption) {
        TAttributeNode n;
        n.Key = entity;
        n.EntityType = entity;
        TNodeItem* top = AddNode(nullptr, ACaption, n);
        AddDefinitions(top, entity, QString(), QString(), QString());
        ExpandAll(top);
    };
    if (entity == QLatin1String("CLIENT")) {
        topNode(QStringLiteral("Client"));
        QList<QPair<QString, QString>> types;
        // Index 0, or no selection at -1, lists both types; 1 lists only Private and 2 only
        // Company, and those two open fully because t > 0.
        const int t = cbClientType->currentIndex();
        if (t <= 0 || t == 1)
            types.append({QStringLiteral("Private"), QStringLiteral("P")});
        if (t <= 0 || t == 2)
            types.append({QStringLiteral("Company"), QStringLiteral("C")});
        AddSubTypeContainer(QStringLiteral("Client Type"), entity, QStringLiteral("CLIENT_TYPE"), types, t > 0);
    } else if (entity == QLatin1String("VEHICLE")) {
        topNode(QStringLiteral("Vehicle"));
        if (lcbVehicleCategoryType->currentIndex() >= 0) {
            QList<QPair<QString, QString>> types;
            const bool all = lcbVehicleCategoryType->currentData().toString() == AllKey;
            // With ALL chosen every entry from 1 on is taken; with entry 3 chosen only i == 3
            // passes, so the branch has a single child.
            for (int i = 1; i < lcbVehicleCategoryType->count(); ++i)
                if (all || i == lcbVehicleCategoryType->currentIndex())
                    types.append({lcbVehicleCategoryType->itemText(i), lcbVehicleCategoryType->itemData(i).toString()});
            AddSubTypeContainer(QStringLiteral("Vehicle Category Type"), entity,
                                QStringLiteral("VEHICLE_CATEGORY_TYPE"), types, !all);
        }
        if (lcbVehicleModel->currentIndex() >= 0) {
            QList<QPair<QString, QString>> models;
            const bool all = lcbVehicleModel->currentData().toStringList().value(0) == AllKey;
            for (int i = 1; i < lcbVehicleModel->count(); ++i)
                if (all || i == lcbVehicleModel->currentIndex())
                    models.append({lcbVehicleModel->itemText(i), lcbVehicleModel->itemData(i).toStringList().value(2)});
            AddSubTypeContainer(QStringLiteral("Vehicle Model"), entity, QStringLiteral("VEHICLE_MODEL"), models, !all);
        }
    } else
        topNode(QStringLiteral("Vehicle Sales"));
    m_building = false;
    // Clearing the tree took the focus away, so this brings the details and the actions in line
    // with the new tree.
    FocusChanged();
}

TfrmAttributeList::TNodeItem* TfrmAttributeList::FocusedNode() const
{
    return static_cast<TNodeItem*>(tvAttributes->currentItem());
}

// Moves the cursor to the focused node's row before loading a frame, because the frames are handed
// m_definitions as a whole and no key. Without a focused node, on an entity node or with a
// bookmark that is no longer valid, the blank page shows.
void TfrmAttributeList::FocusChanged()
{
    TNodeItem* item = FocusedNode();
    int page = 0;
    if (item && item->Node.Kind != TAttributeNode::nkEntity
        && m_definitions->GetDataset()->BookmarkValid(item->Node.Bookmark)) {
        m_definitions->GetDataset()->GotoBookmark(item->Node.Bookmark);
        if (item->Node.Kind == TAttributeNode::nkGroup) {
            frameGroupDetails->Load(m_definitions);
            page = 1;
        } else {
            frameProperties->Load(m_definitions, m_assignments.get());
            page = 2;
        }
    }
    pnlDetails->setCurrentIndex(page);
    UpdateActions();
}

void TfrmAttributeList::UpdateActions()
{
    TNodeItem* item = FocusedNode();
    const bool definition = item && item->Node.Kind != TAttributeNode::nkEntity;
    QTreeWidgetItem* parent = item ? item->parent() : nullptr;
    // The first of three children has index 0, so Move Up is off and Move Down is on, as 0 < 2;
    // the last has index 2 and gets the reverse.
    const int index = parent ? parent->indexOfChild(item) : -1;
    actNewAttribute->setEnabled(item != nullptr);
    actNewGroup->setEnabled(item != nullptr);
    actDelete->setEnabled(definition);
    actMoveUp->setEnabled(definition && parent && index > 0);
    actMoveDown->setEnabled(definition && parent && index < parent->childCount() - 1);
}

// Appends a row and a matching node, which are stored at the next SaveAll. The focused node
// supplies entity type, sub type and parent group: a group becomes the parent, an attribute passes
// on the group it sits in, and an entity node gives no group.
void TfrmAttributeList::AddNew(bool AGroup)
{
    TNodeItem* focused = FocusedNode();
    if (!focused)
        return;
    const TAttributeNode f = focused->Node;
    QString parentGroup;
    if (f.Kind == TAttributeNode::nkGroup)
        parentGroup = f.Key;
    else if (f.Kind == TAttributeNode::nkAttribute && focused->parent()
             && static_cast<TNodeItem*>(focused->parent())->Node.Kind == TAttributeNode::nkGroup)
        parentGroup = static_cast<TNodeItem*>(focused->parent())->Node.Key;
    m_definitions->ClearFilter();
    m_definitions->Append();
    m_definitions->SetEntityType(f.EntityType);
    if (!f.SubType.isEmpty())
        m_definitions->SetEntitySubType(f.SubType);
    if (!f.SubTypeID.isEmpty())
        m_definitions->SetEntitySubTypeID(f.SubTypeID);
    m_definitions->SetAttributeName(AGroup ? QStringLiteral("New Group") : QStringLiteral("New Attribute"));
    // Only a starting value; Renumber replaces it with the node's 1-based place among its
    // siblings.
    m_definitions->SetGroupIndex(0);
    m_definitions->SetMandatory(false);
    m_definitions->SetSearchable(false);
    m_definitions->SetAttributeGroup(AGroup);
    if (!AGroup)
        m_definitions->SetAttributeDataType(AttributeDataType::String);
    m_definitions->SetParentGroupID(parentGroup);
    m_definitions->Post();

    // Key and bookmark are read after Post, while the cursor is still on the new row. Every later
    // lookup of this node depends on them.
    TAttributeNode n;
    n.Key = m_definitions->GetPkey();
    n.Kind = AGroup ? TAttributeNode::nkGroup : TAttributeNode::nkAttribute;
    n.EntityType = f.EntityType;
    n.Bookmark = m_definitions->GetDataset()->GetBookmark();
    n.SubType = f.SubType;
    n.SubTypeID = f.SubTypeID;
    auto* item = new TNodeItem();
    item->Node = n;
    // Next to a focused attribute at index 2 the new node goes in at 3. Below a group or entity
    // node it becomes the last child, and the parent is opened so that it can be seen.
    if (f.Kind == TAttributeNode::nkAttribute && focused->parent())
        focused->parent()->insertChild(focused->parent()->indexOfChild(focused) + 1, item);
    else {
        focused->addChild(item);
        focused->setExpanded(true);
    }
    RefreshNode(item);
    // Changing the current item runs FocusChanged, which loads the new row into its frame.
    tvAttributes->setCurrentItem(item);
}

void TfrmAttributeList::NewGroup()
{
    AddNew(true);
}

void TfrmAttributeList::NewAttribute()
{
    AddNew(false);
}

// Removes the focused row and its node and stores the result at once, together with whatever else
// was pending.
void TfrmAttributeList::DeleteNode()
{
    TNodeItem* item = FocusedNode();
    if (!item || item->Node.Kind == TAttributeNode::nkEntity || m_definitions->IsEmpty())
        return;
    TDataSet* ds = m_definitions->GetDataset();
    if (!ds->BookmarkValid(item->Node.Bookmark))
        return;
    ds->GotoBookmark(item->Node.Bookmark);
    // Only an attribute that has stored values asks first. Any answer but Yes leaves both row and
    // node alone.
    if (item->Node.Kind == TAttributeNode::nkAttribute && m_definitions->GetAttributeValueCount() >= 1
        && MessageDlg(
               QStringLiteral("Data values have been stored against attribute, deleting the attribute will result "
                              "in lost data. Are you sure you want to delete \"%1\" attribute?")
                   .arg(m_definitions->GetAttributeName()),
               mtConfirmation, {mbYes, mbCancel})
               != mrYes)
        return;
    m_definitions->Delete(); // a group with children raises and stays
    // Comes after the row's deletion on purpose: if that raises, the node is still there and the
    // tree keeps matching the data.
    delete item;
    SaveAll();
    // The focus may have passed to another item when the node went, and the save may have moved
    // the cursor, so the details are loaded afresh.
    FocusChanged();
}

// Shifts the focused node among its siblings, in the tree only; Renumber writes the new order
// later. At either end of the list nothing happens.
void TfrmAttributeList::MoveBy(int ADelta)
{
    TNodeItem* item = FocusedNode();
    if (!item || item->Node.Kind == TAttributeNode::nkEntity || !item->parent())
        return;
    QTreeWidgetItem* parent = item->parent();
    const int index = parent->indexOfChild(item);
    const int target = index + ADelta;
    if (target < 0 || target >= parent->childCount())
        return;
    // Taking an item out of the tree loses its expanded state, so it is noted here and set again
    // after the insertion.
    const bool expanded = item->isExpanded();
    parent->takeChild(index);
    // The target index also fits downwards: moving B in A, B, C gives target 2, and inserting
    // there after the removal yields A, C, B.
    parent->insertChild(target, item);
    item->setExpanded(expanded);
    tvAttributes->setCurrentItem(item);
    UpdateActions();
}

void TfrmAttributeList::MoveUp()
{
    MoveBy(-1);
}

void TfrmAttributeList::MoveDown()
{
    MoveBy(+1);
}

// Dropping on an attribute puts the source in front of it under the same parent; dropping on a
// group or entity node makes it the first child. The new parent group is written to the row here,
// while the order waits for Renumber.
bool TfrmAttributeList::DropNode(QTreeWidgetItem* ASource, QTreeWidgetItem* ATarget)
{
    auto* source = static_cast<TNodeItem*>(ASource);
    auto* target = static_cast<TNodeItem*>(ATarget);
    if (!source || !target || source == target || source->Node.Kind == TAttributeNode::nkEntity)
        return false;
    if (source->Node.EntityType != target->Node.EntityType)
        return false;
    // Walks up from the target. If the source were among its ancestors, the move would hang a
    // group below itself and cut the branch off the tree.
    for (QTreeWidgetItem* p = target; p; p = p->parent())
        if (p == source)
            return false; // not into itself
    QTreeWidgetItem* newParent;
    int position;
    if (target->Node.Kind == TAttributeNode::nkAttribute) {
        newParent = target->parent();
        if (!newParent)
            return false;
        position = -1;
    } else {
        newParent = target;
        position = 0;
    }
    // The target's position is looked up after the removal, which may shift it. Dragging A onto C
    // in A, B, C leaves B, C, where C is at 1, and gives B, A, C.
    source->parent()->removeChild(source);
    if (position < 0)
        position = newParent->indexOfChild(target);
    newParent->insertChild(position, source);
    const auto* parentNode = static_cast<TNodeItem*>(newParent);
    // An entity node is not a group, so a source dropped there gets an empty parent key.
    const QString parentKey = parentNode->Node.Kind == TAttributeNode::nkGroup ? parentNode->Node.Key : QString();
    TDataSet* ds = m_definitions->GetDataset();
    if (ds->BookmarkValid(source->Node.Bookmark)) {
        ds->GotoBookmark(source->Node.Bookmark);
        // Edits only when the group really differs, so that reordering within one group does not
        // mark the row as changed here.
        if (m_definitions->GetParentGroupID() != parentKey) {
            m_definitions->Edit();
            m_definitions->SetParentGroupID(parentKey);
            m_definitions->Post();
        }
    }
    tvAttributes->setCurrentItem(source);
    return true;
}

// Numbers the children from 1 in the order shown and goes down through every level. The cursor
// ends up on the last row visited, so callers save and restore it.
void TfrmAttributeList::Renumber(QTreeWidgetItem* AParent)
{
    TDataSet* ds = m_definitions->GetDataset();
    for (int i = 0; i < AParent->childCount(); ++i) {
        auto* item = static_cast<TNodeItem*>(AParent->child(i));
        if (item->Node.Kind != TAttributeNode::nkEntity) {
            item->Node.GroupIndex = i + 1;
            if (ds->BookmarkValid(item->Node.Bookmark)) {
                ds->GotoBookmark(item->Node.Bookmark);
                // Rows that already have the right number are left untouched and so add no
                // changes. The null test makes sure a missing index is written even when the
                // getter's value happens to match.
                if (m_definitions->GetGroupIndex() != i + 1
                    || m_definitions->GetDataset()->FieldByName(QStringLiteral("GROUP_INDEX"))->IsNull()) {
                    m_definitions->Edit();
                    m_definitions->SetGroupIndex(i + 1);
                    m_definitions->Post();
                }
            }
        }
        Renumber(item);
    }
}

// Renumber has to run before the batch is filled, or moves made in the tree would not be part of
// what is stored. Does nothing without open definitions.
void TfrmAttributeList::SaveAll()
{
    if (!m_definitions || !m_definitions->IsActive())
        return;
    TDataSet* ds = m_definitions->GetDataset();
    const TBookmark current = ds->GetBookmark();
    for (int i = 0; i < tvAttributes->topLevelItemCount(); ++i)
        Renumber(tvAttributes->topLevelItem(i));
    // Puts the cursor back on the row it was on, provided that row can still be found.
    if (!current.IsNull() && ds->BookmarkValid(current))
        ds->GotoBookmark(current);
    // The definitions, the values of deleted attributes and the list assignments together.
    TResolveBatch batch;
    m_definitions->AddToSave(batch);
    if (m_assignments && m_assignments->IsActive())
        batch.AddChanged(m_assignments->GetDataset());
    batch.Resolve();
}
