/*
 * Loads value list items into a dataset and filters, sorts, adds, deletes and reorders them there.
 * The loads drop the filter first, so a key meant for earlier rows does not hide new ones. Work on
 * a whole list goes through one walk that lifts the filter, visits the rows with a matching key
 * and puts filter and row back. The filter field and key are shared state, read by the filter
 * handler whenever it runs. Adding and moving rely on orders that run from 0 without gaps, which
 * deleting a single item restores by renumbering.
 */
#include "Source/attributes/uListItemRecord.h"

#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "Source/attributes/uListManager.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Variants.h"

#include <QMultiMap>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <memory>

namespace {

const QString ListIDField = QStringLiteral("LIST_ID");
const QString RelatedItemIDField = QStringLiteral("RELATED_ITEM_ID");
const QString ValueField = QStringLiteral("LIST_ITEM_VALUE");
const QString OrderField = QStringLiteral("LIST_ORDER");

} // namespace

void TListItemRecord::LoadAll(bool AOpen)
{
    try {
        ClearFilter();
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(QStringLiteral("TListItemRecord.LoadAll"), QString(), false);
        if (AOpen)
            p->OpenWithParams(ds, {});
    } catch (const Exception& e) {
        throw EListManager(QStringLiteral("Unable to load all List Items: %1").arg(e.Message()));
    }
}

void TListItemRecord::LoadByRelatedItemID(const QString& ARelatedItemType, const QStringList& ARelatedItemIDs)
{
    try {
        ClearFilter();
        const QString name = QStringLiteral("TListItemRecord.LoadByRelatedItemID");
        TQuorvelDataProvider* p = GetDataProvider();
        auto* q = qobject_cast<TMWClientQuery*>(p->SelectDataset(name, QString(), true));
        // An empty id list has to skip this step, since it would produce "IN ()", which standard
        // SQL rejects.
        if (!ARelatedItemIDs.isEmpty()) {
            QString keys;
            for (const QString& id : ARelatedItemIDs) {
                if (!keys.isEmpty())
                    keys += QStringLiteral(", ");
                // The ids become part of the SQL text and are therefore quoted; only the item type
                // travels as a parameter.
                keys += TQuorvelDataLayer::SQLQuotedValue(id);
            }
            p->GetDataLayer()->PrepareQuery(q, name, QStringLiteral("RELATED_ITEM_ID IN (") + keys + u')');
        }
        p->OpenWithParams(q, {ARelatedItemType});
    } catch (const Exception& e) {
        throw EListManager(QStringLiteral("Unable to load List Items by Related Item ID Array: %1").arg(e.Message()));
    }
}

void TListItemRecord::LoadEmpty()
{
    try {
        ClearFilter();
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(QStringLiteral("TListItemRecord.LoadEmpty"), QString(), false);
        p->OpenWithParams(ds, {});
    } catch (const Exception& e) {
        throw EListManager(QStringLiteral("Unable to load empty List Items: %1").arg(e.Message()));
    }
}

void TListItemRecord::CheckItemValue(const QString& AValue)
{
    // CheckRenamedItemsUnused splits stored values at the same character, so an item "A;B" would
    // never be found among the choices "A" and "B".
    if (AValue.contains(u';'))
        throw EListManager(QStringLiteral("A list item cannot contain \";\""));
}

void TListItemRecord::GuardItemValues()
{
    // Without an open dataset that has the text field no check is installed, so this has to follow
    // a load that opens.
    TDataSet* ds = GetDataset();
    if (TField* value = ds && ds->Active() ? ds->FindField(ValueField) : nullptr)
        value->OnValidate = [](TField* AField) { CheckItemValue(AField->AsString()); };
}

// Takes the old texts from the dataset's change log and then queries, list by list, which texts
// stored values hold. It has to run while the changes are still pending, and it raises on the
// first clash.
void TListItemRecord::CheckRenamedItemsUnused()
{
    auto* table = qobject_cast<TkbmCustomMemTable*>(GetDataset());
    if (!table || !table->Active())
        return;
    // FieldNo counts from 1, the value arrays of the callback from 0.
    const int list = table->FieldByName(ListIDField)->FieldNo() - 1;
    const int value = table->FieldByName(ValueField)->FieldNo() - 1;
    QMultiMap<QString, QString> renamed; // list -> old text
    table->ForEachChange([&](TUpdateStatus AStatus, const QVariant* AValues, const QVariant* AOriginal) {
        if (AStatus != usModified || !AOriginal)
            return;
        // The original row supplies both the old text and the list it belonged to. A row whose
        // order alone changed has equal texts and is not recorded.
        const QString before = AOriginal[value].toString();
        if (!before.isEmpty() && before != AValues[value].toString())
            renamed.insert(AOriginal[list].toString(), before);
    });
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    // One query serves all renamed items of a list.
    for (const QString& listID : renamed.uniqueKeys()) {
        std::unique_ptr<TMWClientQuery> held(
            layer->CreateQuery(nullptr, QStringLiteral("TListItemRecord.ValuesOfList")));
        layer->OpenQuery(held.get(), {listID}, true, rlkFromComment);
        // A stored "Red;Blue" adds Red and Blue separately, so renaming Red is refused while
        // renaming Green passes.
        QSet<QString> choices;
        for (held->First(); !held->Eof(); held->Next())
            for (const QString& choice : held->FieldByName(QStringLiteral("ATTRIBUTE_VALUE"))->AsString().split(u';'))
                choices.insert(choice);
        for (const QString& before : renamed.values(listID))
            if (choices.contains(before))
                throw EListManager(
                    QStringLiteral("The list item \"%1\" is held by stored values and cannot be renamed").arg(before));
    }
}

void TListItemRecord::FilterByListID(const QString& AListID)
{
    ClearFilter();
    m_filterField = ListIDField;
    m_filterKey = AListID;
    TDataSet* ds = GetDataset();
    // The handler reads the members at each call instead of copying them, so field and key must
    // stay set while filtering is on.
    ds->SetOnFilterRecord(
        [this](TDataSet* d, bool& accept) { accept = d->FieldByName(m_filterField)->AsString() == m_filterKey; });
    ds->SetFiltered(true);
}

void TListItemRecord::FilterByRelatedItemID(const QString& ARelatedItemID)
{
    ClearFilter();
    m_filterField = RelatedItemIDField;
    m_filterKey = ARelatedItemID;
    TDataSet* ds = GetDataset();
    ds->SetOnFilterRecord(
        [this](TDataSet* d, bool& accept) { accept = d->FieldByName(m_filterField)->AsString() == m_filterKey; });
    ds->SetFiltered(true);
}

void TListItemRecord::ClearFilter()
{
    m_filterField.clear();
    m_filterKey.clear();
    // For a closed dataset only the remembered field and key are forgotten.
    if (!IsActive())
        return;
    TDataSet* ds = GetDataset();
    if (ds->Filtered())
        ds->SetFiltered(false);
    // The handler is removed after filtering is off, so an active filter is not left without one.
    ds->SetOnFilterRecord({});
}

QString TListItemRecord::GetListID()
{
    return GetFieldAsString(ListIDField);
}
QString TListItemRecord::GetListItemValue()
{
    return GetFieldAsString(ValueField);
}
int TListItemRecord::GetListOrder()
{
    return GetFieldAsInteger(OrderField);
}
void TListItemRecord::SetListID(const QString& AValue)
{
    SetFieldAsString(ListIDField, AValue);
}
void TListItemRecord::SetListItemValue(const QString& AValue)
{
    SetFieldAsString(ValueField, AValue);
}
void TListItemRecord::SetListOrder(int AValue)
{
    SetFieldValue(OrderField, AValue);
}

template <class F>
void TListItemRecord::ForEachItemOf(const QString& AField, const QString& AKey, F AVisit)
{
    TDataSet* ds = GetDataset();
    if (!ds->Active())
        return;
    // Moving off a row that is being edited would disturb the edit, so it is posted first and its
    // values take part in the walk.
    if (ds->State() == dsEdit || ds->State() == dsInsert)
        ds->Post();
    const QString field = m_filterField, key = m_filterKey;
    const TBookmark current = ds->GetBookmark();
    ds->DisableControls();
    // The guard also runs when AVisit throws, so the filter comes back and DisableControls is
    // balanced on that path too.
    auto restore = qScopeGuard([&] {
        if (!field.isEmpty()) {
            m_filterField = field;
            m_filterKey = key;
            ds->SetFiltered(true);
        }
        // The row is restored after the filter, and only if its bookmark still points to a row.
        if (!current.IsNull() && ds->BookmarkValid(current))
            ds->GotoBookmark(current);
        ds->EnableControls();
    });
    if (ds->Filtered())
        ds->SetFiltered(false);
    for (ds->First(); !ds->Eof(); ds->Next())
        if (ds->FieldByName(AField)->AsString() == AKey)
            AVisit(ds);
}

QStringList TListItemRecord::SortedValues(const QString& AField, const QString& AKey)
{
    QList<QPair<int, QString>> items;
    ForEachItemOf(AField, AKey, [&](TDataSet* ds) {
        items.append({ds->FieldByName(OrderField)->AsInteger(), ds->FieldByName(ValueField)->AsString()});
    });
    // Rows with equal orders keep their dataset sequence: 1 "B", 0 "A", 1 "C" give A, B, C.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList values;
    for (const auto& item : items)
        values << item.second;
    return values;
}

QStringList TListItemRecord::ItemValuesOfList(const QString& AListID)
{
    return SortedValues(ListIDField, AListID);
}

QStringList TListItemRecord::ItemValuesOfRelatedItem(const QString& ARelatedItemID)
{
    return SortedValues(RelatedItemIDField, ARelatedItemID);
}

void TListItemRecord::AddListItem(const QString& AListID)
{
    int count = 0;
    // Counted before the append, so the new row is not included: with orders 0, 1 and 2 present it
    // gets 3.
    ForEachItemOf(ListIDField, AListID, [&](TDataSet*) { ++count; });
    Append();
    SetListID(AListID);
    SetListOrder(count);
}

// Sorts the rows by their present order and writes each one's position back, so 0, 2, 3 become 0,
// 1, 2. Rows already in place are not edited.
void TListItemRecord::Renumber(const QString& AListID)
{
    QList<QPair<int, TBookmark>> rows;
    ForEachItemOf(ListIDField, AListID, [&](TDataSet* ds) {
        rows.append({ds->FieldByName(OrderField)->AsInteger(), ds->GetBookmark()});
    });
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].first == i)
            continue;
        // Each row to change gets its own walk, which finds it by bookmark even if the filter
        // hides it. The positions were fixed by the sort, so these edits cannot alter them.
        ForEachItemOf(ListIDField, AListID, [&](TDataSet* ds) {
            if (ds->GetBookmark() != rows[i].second)
                return;
            ds->Edit();
            ds->FieldByName(OrderField)->SetAsInteger(i);
            ds->Post();
        });
    }
}

void TListItemRecord::DeleteListItem()
{
    if (IsEmpty())
        return;
    // Read before the delete, after which this row is no longer current.
    const QString list = GetListID();
    Delete();
    Renumber(list);
}

void TListItemRecord::DeleteListItems(const QString& AListID)
{
    // The bookmarks are gathered first because deleting during the walk would change the rows
    // under the loop.
    QList<TBookmark> rows;
    ForEachItemOf(ListIDField, AListID, [&](TDataSet* ds) { rows.append(ds->GetBookmark()); });
    TDataSet* ds = GetDataset();
    const QString field = m_filterField, key = m_filterKey;
    // The walk has put the filter back, so it must come off again before hidden rows can be
    // reached.
    if (ds->Filtered())
        ds->SetFiltered(false);
    for (const TBookmark& row : rows)
        if (ds->BookmarkValid(row)) {
            ds->GotoBookmark(row);
            ds->Delete();
        }
    if (!field.isEmpty())
        ds->SetFiltered(true);
}

bool TListItemRecord::MoveListItem(int ADelta)
{
    if (IsEmpty())
        return false;
    TDataSet* ds = GetDataset();
    if (ds->State() == dsEdit || ds->State() == dsInsert)
        ds->Post();
    const QString list = GetListID();
    const int position = GetListOrder();
    int count = 0;
    ForEachItemOf(ListIDField, list, [&](TDataSet*) { ++count; });
    const int target = position + ADelta;
    // Of 4 items, the one at 3 cannot move down and the one at 0 cannot move up.
    if (target < 0 || target >= count)
        return false;
    const TBookmark current = ds->GetBookmark();
    bool neighbourFound = false;
    // With the current item at 1 and ADelta 1, the row at 2 gets 1 here and the current one gets 2
    // below. The flag limits this to one row if several share the target order.
    ForEachItemOf(ListIDField, list, [&](TDataSet* d) {
        if (neighbourFound || d->GetBookmark() == current || d->FieldByName(OrderField)->AsInteger() != target)
            return;
        d->Edit();
        d->FieldByName(OrderField)->SetAsInteger(position);
        d->Post();
        neighbourFound = true;
    });
    // The walk has returned to the current row, so this edit applies to the moved item and not to
    // its neighbour.
    ds->Edit();
    ds->FieldByName(OrderField)->SetAsInteger(target);
    ds->Post();
    return true;
}

void TListItemRecord::DoAfterAppend()
{
    TQuorvelBusinessObject::DoAfterAppend();
    QString key;
    GeneratePkey(key);
    SetPkey(key);
}
