/*
 * Edits value lists and the items of the current list in two grids bound to record objects that
 * the caller owns. A data source on the lists' dataset refilters the items when the current list
 * changes, so the item commands work on the list in focus. The buttons change the two datasets;
 * Select posts what is pending and resolves both datasets together. Cancel only closes with
 * mrCancel, so a caller that keeps the records must itself drop what was changed in them.
 */
#include "Source/attributes/UfrmListItem.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/attributes/uListItemRecord.h"
#include "Source/attributes/uListRecord.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* Button(QWidget* AParent, const char* AName, const QString& ACaption)
{
    auto* b = new QPushButton(ACaption, AParent);
    b->setObjectName(QLatin1String(AName));
    return b;
}

// Posts a row still in edit or insert state and leaves the dataset alone in other states, so
// callers need not check first.
void PostPending(TDataSet* ADataSet)
{
    if (ADataSet->Active() && (ADataSet->State() == dsEdit || ADataSet->State() == dsInsert))
        ADataSet->Post();
}

} // namespace

TfrmListItem::TfrmListItem(TListRecord* ALists, TListItemRecord* AItems, QWidget* AOwner)
    : TfrmQuorvelForm(AOwner),
      m_lists(ALists),
      m_items(AItems),
      m_listSource(std::make_unique<TDataSource>()),
      m_itemSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmListItem"));
    SetCaption(QStringLiteral("Select List"));
    resize(620, 400);

    grdLists = new TDataGrid(this);
    grdLists->setObjectName(QStringLiteral("grdLists"));
    grdLists->AddColumn(QStringLiteral("LIST_NAME"), QStringLiteral("List Name"))->SetSortOrder(soAscending);
    grdListItems = new TDataGrid(this);
    grdListItems->setObjectName(QStringLiteral("grdListItems"));
    grdListItems->AddColumn(QStringLiteral("LIST_ITEM_VALUE"), QStringLiteral("List Item"));
    // The items are sorted by this column and not by their text, so the grid shows them in the
    // order that MoveUp and MoveDown change.
    grdListItems->AddColumn(QStringLiteral("LIST_ORDER"), QString(), 0, false)->SetSortOrder(soAscending);

    btnAddList = Button(this, "btnAddList", QStringLiteral("&Add List"));
    btnDeleteList = Button(this, "btnDeleteList", QStringLiteral("&Delete List"));
    btnAddListItem = Button(this, "btnAddListItem", QStringLiteral("Add List Item"));
    btnDeleteListItem = Button(this, "btnDeleteListItem", QStringLiteral("Delete List Item"));
    btnMoveUp = Button(this, "btnMoveUp", QStringLiteral("Move &Up"));
    btnMoveDown = Button(this, "btnMoveDown", QStringLiteral("Move &Down"));
    btnSelect = Button(this, "btnSelect", QStringLiteral("&Select"));
    btnCancel = Button(this, "btnCancel", QStringLiteral("&Cancel"));
    connect(btnAddList, &QPushButton::clicked, this, &TfrmListItem::AddList);
    connect(btnDeleteList, &QPushButton::clicked, this, &TfrmListItem::DeleteList);
    connect(btnAddListItem, &QPushButton::clicked, this, &TfrmListItem::AddListItem);
    connect(btnDeleteListItem, &QPushButton::clicked, this, &TfrmListItem::DeleteListItem);
    connect(btnMoveUp, &QPushButton::clicked, this, &TfrmListItem::MoveUp);
    connect(btnMoveDown, &QPushButton::clicked, this, &TfrmListItem::MoveDown);
    connect(btnSelect, &QPushButton::clicked, this, &TfrmListItem::Select);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto* grids = new QGridLayout;
    grids->addWidget(grdLists, 0, 0);
    grids->addWidget(grdListItems, 0, 1);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(btnAddList);
    listButtons->addWidget(btnDeleteList);
    listButtons->addStretch();
    auto* itemButtons = new QHBoxLayout;
    for (QPushButton* b : {btnAddListItem, btnDeleteListItem, btnMoveUp, btnMoveDown})
        itemButtons->addWidget(b);
    itemButtons->addStretch();
    grids->addLayout(listButtons, 1, 0);
    grids->addLayout(itemButtons, 1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnSelect);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grids, 1);
    layout->addLayout(bottom);

    // Follows the current list while the window is open; removed with the window.
    m_listSource->OnDataChange = [this](TObject*, TField* AField) {
        // A null field means that the row as a whole changed, as on a move to another list; an
        // edit of a single field passes that field and needs no new filter.
        if (!AField)
            FilterItems();
    };
    m_listSource->SetDataSet(m_lists->GetDataset());
    m_itemSource->SetDataSet(m_items->GetDataset());
    grdLists->SetDataSource(m_listSource.get());
    grdListItems->SetDataSource(m_itemSource.get());
    m_items->GuardItemValues();
    // Sets the first filter explicitly, whether or not attaching the dataset has raised
    // OnDataChange.
    FilterItems();
}

TfrmListItem::~TfrmListItem()
{
    // The handler captures this, so it goes before anything else. The grids are child widgets,
    // which the QWidget destructor deletes only after the members, both data sources among them,
    // are gone; they let go of the sources here so that they are not left with dangling pointers.
    m_listSource->OnDataChange = nullptr;
    grdLists->SetDataSource(nullptr);
    grdListItems->SetDataSource(nullptr);
}

void TfrmListItem::FilterItems()
{
    // Without lists there is no current row to take a key from, so the filter gets an empty ID.
    m_items->FilterByListID(m_lists->IsEmpty() ? QString() : m_lists->GetPkey());
}

void TfrmListItem::AddList()
{
    // Nothing here posts the new row; if it is still pending, PostPending does so in AddListItem
    // or Select.
    m_lists->Append();
    m_lists->SetListName(QString());
    FilterItems();
}

void TfrmListItem::DeleteList()
{
    if (m_lists->IsEmpty())
        return;
    // The items go first, while the list's key can still be read: after Delete another row is
    // current, and GetPkey would give that row's key.
    m_items->DeleteListItems(m_lists->GetPkey());
    m_lists->Delete();
    FilterItems();
}

void TfrmListItem::AddListItem()
{
    if (m_lists->IsEmpty())
        return;
    // A list that was just added is posted before an item takes over its key.
    PostPending(m_lists->GetDataset());
    m_items->AddListItem(m_lists->GetPkey());
}

void TfrmListItem::DeleteListItem()
{
    m_items->DeleteListItem();
}

void TfrmListItem::MoveUp()
{
    m_items->MoveListItem(-1);
}

void TfrmListItem::MoveDown()
{
    m_items->MoveListItem(+1);
}

void TfrmListItem::Select()
{
    TResolveArray array;
    // Posted ahead of the check, so that an item name still being edited in the grid is checked
    // too.
    PostPending(m_items->GetDataset());
    m_items->CheckRenamedItemsUnused();
    // The lists stand before the items in the array, so a new list comes ahead of the items that
    // refer to it. A dataset without changes is left out.
    for (TDataSet* ds : {m_lists->GetDataset(), m_items->GetDataset()}) {
        PostPending(ds);
        auto* table = qobject_cast<TkbmCustomMemTable*>(ds);
        if (ds->Active() && table && table->HasChanges())
            array.append(ds);
    }
    // With nothing to save the window closes with OK without calling the data layer. When the save
    // returns false no modal result is set, and the window stays open with its entries.
    if (array.isEmpty() || QuorvelDataLayer()->ResolveDatasetArray(array))
        SetModalResult(mrOk);
}
