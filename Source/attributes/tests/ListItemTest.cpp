/*
 * Exercises the list item record and the list window against a real database. The fixture stores
 * two lists, loads the items and filters them to L1; the tests then change the rows in memory,
 * store them through Save, ResolveDatasets or the window's Select, and read the tables back.
 * Ordered and Count look at the stored rows, not at the dataset, so a change must be stored before
 * they can see it.
 */
#include "AttributesTestSupport.h"

#include "Source/attributes/UfrmListItem.h"
#include "Source/attributes/uListItemRecord.h"
#include "Source/attributes/uListManager.h"
#include "Source/attributes/uListRecord.h"
#include "Common/uQuorvelDataLayer.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"

namespace {

class ListItemTest : public AttributeServerTest
{
protected:
    // Both lists have to be stored before LoadAll reads them. L2 is there to show that work on L1
    // leaves another list alone.
    void SetUp() override
    {
        AttributeServerTest::SetUp();
        StoreList(QStringLiteral("L1"), QStringLiteral("Letters"), {"A", "B", "C"}, QStringLiteral("attr-1"));
        StoreList(QStringLiteral("L2"), QStringLiteral("Digits"), {"1", "2"}, QStringLiteral("attr-2"));
        items = TListManager::GetInstance()->NewListItemRecord();
        items->LoadAll(true);
        items->FilterByListID(QStringLiteral("L1"));
    }
    // The list's texts by LIST_ORDER, checking that the orders run 0..n-1.
    QStringList Ordered(const QString& AList)
    {
        // The map sorts by order, so the query needs no ORDER BY. Items sharing an order overwrite
        // each other, which is why rows are counted separately: orders 0, 1, 1 give two entries
        // for three rows.
        QMap<int, QString> byOrder;
        int rows = 0;
        for (const QVariantList& r :
             SelectRows(QStringLiteral("SELECT LIST_ORDER, LIST_ITEM_VALUE FROM LIST_ITEMS WHERE "
                                       "LIST_ID = '%1'")
                            .arg(AList))) {
            byOrder.insert(r[0].toInt(), r[1].toString());
            ++rows;
        }
        EXPECT_EQ(byOrder.size(), rows) << "two items share an order";
        // With distinct orders from 0 up, the highest must be one less than the row count: 0, 2, 3
        // ends at 3 where 2 is expected. An empty map has no last key, hence the check before it.
        if (!byOrder.isEmpty())
            EXPECT_EQ(byOrder.lastKey(), rows - 1) << "the orders have a gap";
        return byOrder.values();
    }
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    void Save() { ASSERT_TRUE(QuorvelDataLayer()->ResolveDatasets({items->GetDataset()})); }
    // Puts the cursor on the item with this text; the moves, deletes and edits that follow act on
    // that row.
    bool Select(const QString& AValue) { return items->Locate(QStringLiteral("LIST_ITEM_VALUE"), AValue); }

    std::unique_ptr<TListItemRecord> items;
};

// C moves up once, giving A, C, B, and stays the current row. A is then refused as the first item.
// After the swap B is the last of L1, so moving it down is refused too, and L2 keeps its order.
TEST_F(ListItemTest, MovesSwapNeighboursWithinTheList)
{
    ASSERT_TRUE(Select(QStringLiteral("C")));
    EXPECT_TRUE(items->MoveListItem(-1));
    EXPECT_EQ(items->GetListItemValue(), QStringLiteral("C"));
    ASSERT_TRUE(Select(QStringLiteral("A")));
    EXPECT_FALSE(items->MoveListItem(-1));
    Save();
    EXPECT_EQ(Ordered(QStringLiteral("L1")), (QStringList{"A", "C", "B"}));
    ASSERT_TRUE(Select(QStringLiteral("B")));
    EXPECT_FALSE(items->MoveListItem(+1));
    EXPECT_EQ(Ordered(QStringLiteral("L2")), (QStringList{"1", "2"}));
}

// Deleting B must close its gap: C drops from order 2 to 1 and the new D takes 2. Without that, D
// would come after C at 3. Moving D up then swaps it with C.
TEST_F(ListItemTest, AfterADeleteNewItemsGoToTheEndAndMovesStillWork)
{
    ASSERT_TRUE(Select(QStringLiteral("B")));
    items->DeleteListItem();
    items->AddListItem(QStringLiteral("L1"));
    items->SetListItemValue(QStringLiteral("D"));
    items->Post();
    EXPECT_EQ(items->GetListOrder(), 2);
    ASSERT_TRUE(Select(QStringLiteral("D")));
    EXPECT_TRUE(items->MoveListItem(-1));
    Save();
    EXPECT_EQ(Ordered(QStringLiteral("L1")), (QStringList{"A", "D", "C"}));
    // Added to a list of three, an item takes order 3.
    items->AddListItem(QStringLiteral("L1"));
    EXPECT_EQ(items->GetListOrder(), 3);
}

// The items are removed by a call of their own, and both datasets go into one ResolveDatasets
// call. What remains is L2 with its two items.
TEST_F(ListItemTest, DeletingAListTakesItsItemsWithIt)
{
    std::unique_ptr<TListRecord> lists = TListManager::GetInstance()->NewListRecord();
    lists->LoadLists();
    ASSERT_TRUE(lists->Locate(QStringLiteral("LIST_ID"), QStringLiteral("L1")));
    items->DeleteListItems(QStringLiteral("L1"));
    lists->Delete();
    ASSERT_TRUE(QuorvelDataLayer()->ResolveDatasets({lists->GetDataset(), items->GetDataset()}));
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM LIST_ITEMS WHERE LIST_ID = 'L1'")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM LIST_ITEMS")), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM LISTS")), 1);
}

TEST_F(ListItemTest, ItemsLoadByTheAttributesTheirListsAreAssignedTo)
{
    std::unique_ptr<TListItemRecord> related = TListManager::GetInstance()->NewListItemRecord();
    related->LoadByRelatedItemID(QStringLiteral("ATTRIBUTE"), {QStringLiteral("attr-1"), QStringLiteral("attr-2")});
    // Three items of L1 through attr-1 and two of L2 through attr-2.
    EXPECT_EQ(related->GetDataset()->RecordCount(), 5);
    related->FilterByRelatedItemID(QStringLiteral("attr-2"));
    EXPECT_EQ(related->GetDataset()->RecordCount(), 2);
    // Asks for attr-1 while the filter shows attr-2: the answer must ignore the filter, and the
    // next check shows that the filter is still in force afterwards.
    EXPECT_EQ(related->ItemValuesOfRelatedItem(QStringLiteral("attr-1")), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(related->GetDataset()->RecordCount(), 2);
    // The quotes must stay part of the id. Read as SQL, the OR would match every row; as a text it
    // matches no assignment, so nothing loads.
    related->LoadByRelatedItemID(QStringLiteral("ATTRIBUTE"), {QStringLiteral("attr-2' OR 'x' = 'x")});
    EXPECT_EQ(related->GetDataset()->RecordCount(), 0);
}

// ";" separates the choices of a multi-select value: an item holding one would read as two.
TEST_F(ListItemTest, TheListWindowRefusesAnItemHoldingTheChoiceSeparator)
{
    std::unique_ptr<TListRecord> lists = TListManager::GetInstance()->NewListRecord();
    lists->LoadLists();
    // The window is given the records but no list id, so the list record is placed on L1 first.
    ASSERT_TRUE(lists->Locate(QStringLiteral("LIST_ID"), QStringLiteral("L1")));
    TfrmListItem window(lists.get(), items.get());
    const struct
    {
        const char* Text;
        bool Taken;
    } cases[] = {{"D", true}, {"D;E", false}, {";", false}, {"D, E", true}};
    for (const auto& c : cases) {
        window.AddListItem();
        TField* value = items->GetDataset()->FieldByName(QStringLiteral("LIST_ITEM_VALUE"));
        if (c.Taken) {
            EXPECT_NO_THROW(value->SetAsString(QString::fromLatin1(c.Text))) << c.Text;
        } else {
            // The refusal comes when the field is set, before Post, and the refused text must not
            // stay in the field.
            EXPECT_THROW(value->SetAsString(QString::fromLatin1(c.Text)), EListManager) << c.Text;
            EXPECT_NE(value->AsString(), QString::fromLatin1(c.Text));
            // Gives the refused item an acceptable text, so that the row can still be posted. The
            // number is the length of the refused text: "D;E" becomes "ok 3" and ";" becomes "ok
            // 1".
            value->SetAsString(QStringLiteral("ok %1").arg(QString::fromLatin1(c.Text).size()));
        }
        items->Post();
    }
    // Select stores the items, so Ordered can read them without a Save. A comma is allowed, so "D,
    // E" arrives as one item.
    window.Select();
    EXPECT_EQ(Ordered(QStringLiteral("L1")),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                           QStringLiteral("ok 3"), QStringLiteral("ok 1"), QStringLiteral("D, E")}));
}

// Values store an item's text: renaming an item a value holds, alone or among the choices of
// a multi-select value, is refused and nothing is stored; an item no value holds is renamed.
TEST_F(ListItemTest, RenamingAnItemThatStoredValuesHoldIsRefused)
{
    StoreValue(QStringLiteral("attr-1"), QStringLiteral("C1"), QStringLiteral("CLIENT"), QStringLiteral("A"));
    StoreValue(QStringLiteral("attr-1"), QStringLiteral("C2"), QStringLiteral("CLIENT"), QStringLiteral("C;B"));
    // A value of another list's attribute holding the same text does not hold this item.
    StoreValue(QStringLiteral("attr-2"), QStringLiteral("C3"), QStringLiteral("CLIENT"), QStringLiteral("C"));
    std::unique_ptr<TListRecord> lists = TListManager::GetInstance()->NewListRecord();
    lists->LoadLists();
    // A held alone, B as the second and C as the first of two choices.
    for (const char* item : {"A", "B", "C"}) {
        // Loads again in each round, because the refused rename of the round before was posted to
        // the dataset but never stored.
        items->LoadAll(true);
        ASSERT_TRUE(lists->Locate(QStringLiteral("LIST_ID"), QStringLiteral("L1")));
        TfrmListItem window(lists.get(), items.get());
        ASSERT_TRUE(Select(QString::fromLatin1(item)));
        items->GetDataset()->Edit();
        items->SetListItemValue(QStringLiteral("Renamed"));
        items->Post();
        // Post accepts the new text in memory; the stored values are checked only when the window
        // stores the list. Ordered then proves that the table is unchanged.
        EXPECT_THROW(window.Select(), EListManager) << item;
        EXPECT_EQ(Ordered(QStringLiteral("L1")), (QStringList{"A", "B", "C"})) << item;
    }
    // "C" is held only as one of two choices; once that value is gone the rename goes through.
    Sql(QStringLiteral("DELETE FROM ATTRIBUTE_VALUES WHERE ENTITY_ID = 'C2'"));
    items->LoadAll(true);
    ASSERT_TRUE(lists->Locate(QStringLiteral("LIST_ID"), QStringLiteral("L1")));
    TfrmListItem window(lists.get(), items.get());
    ASSERT_TRUE(Select(QStringLiteral("C")));
    items->GetDataset()->Edit();
    items->SetListItemValue(QStringLiteral("Renamed"));
    items->Post();
    window.Select();
    EXPECT_EQ(Ordered(QStringLiteral("L1")), (QStringList{"A", "B", "Renamed"}));
}

} // namespace
