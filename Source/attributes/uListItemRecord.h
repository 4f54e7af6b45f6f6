#pragma once

#include "Common/uQuorvelBusinessObject.h"

#include <QStringList>

// The items of the value lists (LIST_ITEMS); rows loaded by related item also carry the
// RELATED_ITEM_ID of the item their list is assigned to. LIST_ORDER counts from 0 within a list.
class TListItemRecord : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("LIST_ITEM_ID"); }

    // All items of all lists. EListManager "Unable to load all List Items: %s".
    void LoadAll(bool AOpen);
    // The items of the lists assigned to the given items (all of that kind when no keys are
    // given). EListManager "Unable to load List Items by Related Item ID Array: %s".
    void LoadByRelatedItemID(const QString& ARelatedItemType, const QStringList& ARelatedItemIDs);
    // No rows. EListManager "Unable to load empty List Items: %s".
    void LoadEmpty();

    // In-memory filters; setting one replaces the other.
    void FilterByListID(const QString& AListID);
    void FilterByRelatedItemID(const QString& ARelatedItemID);
    void ClearFilter();

    QString GetListID();
    QString GetListItemValue();
    int GetListOrder();
    void SetListID(const QString& AValue);
    void SetListItemValue(const QString& AValue);
    // An item text that a multi-select value could not hold apart: one with ";", the separator
    // of its choices. EListManager "A list item cannot contain \";\"".
    static void CheckItemValue(const QString& AValue);
    // Every write of the item text of the loaded rows is checked.
    void GuardItemValues();
    void SetListOrder(int AValue);
    // A stored item renamed while attribute values of its list hold its old text would leave
    // them holding a choice the list no longer offers. EListManager "The list item "%s" is
    // held by stored values and cannot be renamed".
    void CheckRenamedItemsUnused();

    // The item texts of one list, or of the list assigned to one item, by LIST_ORDER. The
    // current filter and row stay as they were.
    QStringList ItemValuesOfList(const QString& AListID);
    QStringList ItemValuesOfRelatedItem(const QString& ARelatedItemID);

    // Appends an item to the end of a list: its LIST_ORDER is the number of items it has.
    void AddListItem(const QString& AListID);
    // Deletes the current item and closes the gap it leaves in its list's orders.
    void DeleteListItem();
    // Deletes every item of a list (with the list itself).
    void DeleteListItems(const QString& AListID);
    // Swaps the current item with its neighbour in the list (ADelta -1 up, +1 down); false
    // when there is none. The current item stays current.
    bool MoveListItem(int ADelta);

protected:
    void DoAfterAppend() override;

private:
    // Visits the rows of a list with the filter off, restoring the filter and row after.
    template <class F>
    void ForEachItemOf(const QString& AField, const QString& AKey, F AVisit);
    QStringList SortedValues(const QString& AField, const QString& AKey);
    void Renumber(const QString& AListID);

    QString m_filterField;
    QString m_filterKey;
};
