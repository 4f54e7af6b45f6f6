#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QPushButton;
class TDataGrid;
class TDataSource;
class TListItemRecord;
class TListRecord;

// "Select List": the value lists on the left, the current list's items on the right, both
// editable; "&Select" sends both to the server in one transaction, "&Cancel" sends nothing.
class TfrmListItem : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    TfrmListItem(TListRecord* ALists, TListItemRecord* AItems, QWidget* AOwner = nullptr);
    ~TfrmListItem() override;

    void AddList();
    // The list goes with its items.
    void DeleteList();
    void AddListItem();
    void DeleteListItem();
    void MoveUp();
    void MoveDown();
    // Saves lists and items in one transaction and closes with OK; a refused save keeps the
    // window, as does an item renamed while stored values hold it.
    void Select();

    TDataGrid* grdLists;
    TDataGrid* grdListItems;
    QPushButton* btnAddList;
    QPushButton* btnDeleteList;
    QPushButton* btnAddListItem;
    QPushButton* btnDeleteListItem;
    QPushButton* btnMoveUp;
    QPushButton* btnMoveDown;
    QPushButton* btnSelect;
    QPushButton* btnCancel;

private:
    void FilterItems();

    TListRecord* m_lists;
    TListItemRecord* m_items;
    std::unique_ptr<TDataSource> m_listSource;
    std::unique_ptr<TDataSource> m_itemSource;
};
