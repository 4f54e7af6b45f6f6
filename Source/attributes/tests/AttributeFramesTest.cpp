/*
 * Tests the attribute editor and search frames against stored definitions, lists and values, and
 * the text form in which the writer and the search meet. Each frame test stores its definitions
 * first, loads them into the shared definitions object, and only then initialises a frame, since
 * the frame builds its rows from what is loaded at that moment. Editor tests go on to set rows,
 * save and read ATTRIBUTE_VALUES back with SQL. Search tests put the built condition into the
 * vehicle query and compare the stock codes it returns. The last test calls the conversion to
 * stored text directly.
 */
#include "AttributesTestSupport.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/attributes/fraEntityAttributeEditor.h"
#include "Source/attributes/fraEntityAttributeSearch.h"
#include "Source/attributes/uAttributeDefinition.h"
#include "Source/attributes/uAttributeManager.h"
#include "Source/attributes/uAttributeValueReadWriter.h"
#include "memtable/DataSet.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/PropertyGrid.h"
#include "vcl/Currency.h"

#include <QTreeWidgetItem>

namespace {

// The editor is declared last and so destroyed first, while the definitions and the read-writer it
// was given by raw pointer still exist. GoogleTest makes a new fixture for each test, so no rows
// carry over.
class AttributeFramesTest : public AttributeServerTest
{
protected:
    void SetUp() override
    {
        AttributeServerTest::SetUp();
        definitions = AttributeManager()->NewAttributeDefinition();
        readWriter = AttributeManager()->NewValueReadWriter();
    }
    // Loads the definitions for a client of type P and builds the editor from them. Both calls
    // must name the same sub-type pairs. Definitions have to be stored before this call to get a
    // row.
    void LoadPrivateClient(const QString& AClientNo)
    {
        definitions->LoadByEntityTypeAndSubTypes(QStringLiteral("CLIENT"), {QStringLiteral("CLIENT_TYPE")},
                                                 {QStringLiteral("P")}, true);
        editor.InitialiseWithSubTypes(QStringLiteral("CLIENT"), {QStringLiteral("CLIENT_TYPE")}, {QStringLiteral("P")},
                                      definitions.get(), readWriter.get(), AClientNo, {});
    }
    // A missing key is a non-fatal failure naming the key, and null is returned; the test runs on
    // unless the caller asserts.
    TAttributeNode* Node(const char* AKey, const TAttributeNodeList& ANodes)
    {
        TAttributeNode* n = ANodes.FindByKey(QLatin1String(AKey));
        EXPECT_NE(n, nullptr) << AKey;
        return n;
    }
    // Lists what a user would see, depth first. The visible children of an item follow its caption
    // as one bracketed entry, so Marketing with two rows gives "Marketing",
    // "[Newsletter,Leaflets]". A hidden item is left out with everything below it. A null parent
    // stands for the top level of the grid.
    QStringList VisibleCaptions(QTreeWidgetItem* AParent, const TPropertyGrid* AGrid)
    {
        QStringList captions;
        const int count = AParent ? AParent->childCount() : AGrid->topLevelItemCount();
        for (int i = 0; i < count; ++i) {
            QTreeWidgetItem* item = AParent ? AParent->child(i) : AGrid->topLevelItem(i);
            if (item->isHidden())
                continue;
            captions << item->text(0);
            const QStringList inner = VisibleCaptions(item, AGrid);
            if (!inner.isEmpty())
                captions << u'[' + inner.join(u',') + u']';
        }
        return captions;
    }

    std::unique_ptr<TAttributeDefinition> definitions;
    std::unique_ptr<TAttributeValueReadWriter> readWriter;
    TframeEntityAttributeEditor editor;
};

TEST_F(AttributeFramesTest, TheEditorMergesSameNamedGroupsOfTheSubTypeAndHidesEmptyOnes)
{
    // Two groups called Marketing, one general and one for type P, each with one attribute. They
    // must come out as a single category holding both Newsletter and Leaflets.
    StoreDefinition(QStringLiteral("m-all"), QStringLiteral("Marketing"), 0, true, QStringLiteral("CLIENT"));
    StoreDefinition(QStringLiteral("m-all-1"), QStringLiteral("Newsletter"), 5, false, QStringLiteral("CLIENT"),
                    QStringLiteral("m-all"));
    StoreDefinition(QStringLiteral("m-p"), QStringLiteral("Marketing"), 0, true, QStringLiteral("CLIENT"), {},
                    QStringLiteral("CLIENT_TYPE"), QStringLiteral("P"));
    StoreDefinition(QStringLiteral("m-p-1"), QStringLiteral("Leaflets"), 5, false, QStringLiteral("CLIENT"),
                    QStringLiteral("m-p"), QStringLiteral("CLIENT_TYPE"), QStringLiteral("P"));
    // Merged into Newsletter: its group then has nothing to show.
    StoreDefinition(QStringLiteral("o-p"), QStringLiteral("Other"), 0, true, QStringLiteral("CLIENT"), {},
                    QStringLiteral("CLIENT_TYPE"), QStringLiteral("P"));
    // Same caption and type as m-all-1, though it lies in another group.
    StoreDefinition(QStringLiteral("o-p-1"), QStringLiteral("Newsletter"), 5, false, QStringLiteral("CLIENT"),
                    QStringLiteral("o-p"), QStringLiteral("CLIENT_TYPE"), QStringLiteral("P"));
    // Two definitions without sub type never share a row.
    StoreDefinition(QStringLiteral("n-1"), QStringLiteral("Notes"), 1, false, QStringLiteral("CLIENT"));
    StoreDefinition(QStringLiteral("n-2"), QStringLiteral("Notes"), 1, false, QStringLiteral("CLIENT"));
    // Belongs to clients of type C, so loading for type P leaves it out.
    StoreDefinition(QStringLiteral("c-1"), QStringLiteral("Employees"), 3, false, QStringLiteral("CLIENT"), {},
                    QStringLiteral("CLIENT_TYPE"), QStringLiteral("C"));
    LoadPrivateClient(QStringLiteral("100"));
    EXPECT_EQ(VisibleCaptions(nullptr, editor.Grid()),
              (QStringList{"Marketing", "[Newsletter,Leaflets]", "Notes", "Notes"}));
    // A merged definition has no node of its own, so its key finds nothing, just like that of a
    // definition never loaded.
    EXPECT_EQ(editor.Nodes().FindByKey(QStringLiteral("o-p-1")), nullptr);
    EXPECT_EQ(editor.Nodes().FindByKey(QStringLiteral("c-1")), nullptr);
}

TEST_F(AttributeFramesTest, AMultiSelectListShowsTheSumOfItsItemsAndClearingDeletesTheValue)
{
    // The row holds a mask in which each item has the bit of its place in the list: A is 1, B is 2
    // and C is 4.
    StoreDefinition(QStringLiteral("l-1"), QStringLiteral("Channels"), 27, false, QStringLiteral("CLIENT"), {}, {}, {},
                    {}, false, true, true);
    StoreList(QStringLiteral("LC"), QStringLiteral("Channels"), {"A", "B", "C"}, QStringLiteral("l-1"));
    StoreValue(QStringLiteral("l-1"), QStringLiteral("100"), QStringLiteral("CLIENT"), QStringLiteral("A;C"));
    LoadPrivateClient(QStringLiteral("100"));
    TAttributeNode* node = Node("l-1", editor.Nodes());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Items, (QStringList{"A", "B", "C"}));
    // "A;C" is stored, so the mask is 1 + 4 = 5.
    EXPECT_EQ(editor.RowValue(node).toULongLong(), 5u);
    // 6 is 2 + 4, which has to be saved as "B;C", in list order.
    editor.SetRowValue(node, 6);
    editor.SaveValues(definitions.get(), readWriter.get(), QStringLiteral("100"), {});
    EXPECT_EQ(SelectRows(QStringLiteral("SELECT ATTRIBUTE_VALUE FROM ATTRIBUTE_VALUES"))[0][0].toString(),
              QStringLiteral("B;C"));
    // With no item chosen the save must remove the row from the table, not leave one with an empty
    // text.
    editor.SetRowValue(node, 0);
    editor.SaveValues(definitions.get(), readWriter.get(), QStringLiteral("100"), {});
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ATTRIBUTE_VALUES")), 0);
}

TEST_F(AttributeFramesTest, AnEmptyMandatoryTextOrNumberBlocksTheSave)
{
    // Two mandatory attributes, a text and a number, and two optional ones, an amount and a
    // number. None has a stored value when the editor is loaded.
    StoreDefinition(QStringLiteral("r-1"), QStringLiteral("Reference"), 1, false, QStringLiteral("CLIENT"), {}, {}, {},
                    {}, true);
    StoreDefinition(QStringLiteral("r-2"), QStringLiteral("Seats"), 3, false, QStringLiteral("CLIENT"), {}, {}, {}, {},
                    true);
    StoreDefinition(QStringLiteral("r-3"), QStringLiteral("Excess"), 7, false, QStringLiteral("CLIENT"));
    StoreDefinition(QStringLiteral("r-4"), QStringLiteral("Doors"), 3, false, QStringLiteral("CLIENT"));
    LoadPrivateClient(QStringLiteral("100"));
    // Yellow in the value column marks a row that must be filled.
    EXPECT_EQ(Node("r-1", editor.Nodes())->GridRow->background(1).color(), QColor(255, 255, 0));
    // A mandatory number without a stored value shows empty, not 0; an optional one shows 0.
    EXPECT_FALSE(editor.RowValue(Node("r-2", editor.Nodes())).isValid());
    EXPECT_EQ(editor.RowValue(Node("r-4", editor.Nodes())), QVariant(0));
    // Both empty mandatory rows are named in one message, one caption per line, so the check may
    // not stop at the first.
    try {
        editor.SaveValues(definitions.get(), readWriter.get(), QStringLiteral("100"), {});
        FAIL() << "no exception";
    } catch (const EAttributeNodeList& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Please make sure you have filled in the following: \n\nReference\nSeats\n"));
    }
    // The optional Doors row already shows 0 here, so a count of 0 proves that the failed save
    // wrote nothing at all, not just that it passed over the empty rows.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ATTRIBUTE_VALUES")), 0);
    editor.SetRowValue(Node("r-1", editor.Nodes()), QStringLiteral("X1"));
    // 0 must count as filled for a mandatory number, so emptiness is judged by whether there is a
    // value, not by its size.
    editor.SetRowValue(Node("r-2", editor.Nodes()), 0);
    editor.SaveValues(definitions.get(), readWriter.get(), QStringLiteral("100"), {});
    // A typed 0 is a value; the untouched amount stays without a row.
    QStringList stored;
    for (const QVariantList& r : SelectRows(QStringLiteral("SELECT ATTRIBUTE_DEFINITION_ID, ATTRIBUTE_VALUE FROM "
                                                           "ATTRIBUTE_VALUES ORDER BY ATTRIBUTE_DEFINITION_ID")))
        stored << r[0].toString() + u'=' + r[1].toString();
    // Doors is stored as 0 although nobody touched it, because an optional number starts out at 0.
    // Excess, the amount, has no entry.
    EXPECT_EQ(stored, (QStringList{"r-1=X1", "r-2=0", "r-4=0"}));
}

// A row that stands for a general and a sub-typed definition of one caption and type writes
// its value to both, so either one read alone finds it.
TEST_F(AttributeFramesTest, AMergedRowsValueIsWrittenToEachOfItsDefinitions)
{
    // Same caption and type, once for all clients and once for type P, which makes the editor
    // merge them.
    StoreDefinition(QStringLiteral("g-all"), QStringLiteral("Reference"), 1, false, QStringLiteral("CLIENT"));
    StoreDefinition(QStringLiteral("g-p"), QStringLiteral("Reference"), 1, false, QStringLiteral("CLIENT"), {},
                    QStringLiteral("CLIENT_TYPE"), QStringLiteral("P"));
    LoadPrivateClient(QStringLiteral("100"));
    // Confirms that the two share a row before the save is tested; with two rows the check below
    // would prove something else.
    ASSERT_EQ(editor.Nodes().FindByKey(QStringLiteral("g-p")), nullptr);
    // Only the node of g-all can be set. The value has to reach g-p through the keys the node
    // keeps for its merged definitions.
    editor.SetRowValue(Node("g-all", editor.Nodes()), QStringLiteral("PO-7"));
    editor.SaveValues(definitions.get(), readWriter.get(), QStringLiteral("100"), {});
    QStringList stored;
    for (const QVariantList& r : SelectRows(QStringLiteral("SELECT ATTRIBUTE_DEFINITION_ID, ATTRIBUTE_VALUE FROM "
                                                           "ATTRIBUTE_VALUES ORDER BY ATTRIBUTE_DEFINITION_ID")))
        stored << r[0].toString() + u'=' + r[1].toString();
    EXPECT_EQ(stored, (QStringList{"g-all=PO-7", "g-p=PO-7"}));
}

TEST_F(AttributeFramesTest, TheVehicleEditorShowsButDoesNotWriteExcludedInternalFields)
{
    // The last argument ties the definition to the internal field MILEAGE, whose value comes from
    // a data set handed to the editor instead of from ATTRIBUTE_VALUES.
    StoreDefinition(QStringLiteral("v-miles"), QStringLiteral("Mileage"), 0, false, QStringLiteral("VEHICLE"), {}, {},
                    {}, {}, false, false, false, QStringLiteral("MILEAGE"));
    // Stands in for the vehicle's statistics. The appended record is the current one, so it is the
    // one the editor reads and could write.
    TkbmMemTable stats;
    stats.FieldDefs().Add(QStringLiteral("Miles to Date"), ftInteger);
    stats.Open();
    stats.AppendRecord({12345});
    definitions->LoadByEntityTypeAndSubTypes(QStringLiteral("VEHICLE"), {QStringLiteral("VEHICLE_MODEL")},
                                             {QStringLiteral("Transit LWB")}, true);
    // The same list goes to both the initialising and the saving call.
    const QStringList excluded{QStringLiteral("MILEAGE"), QStringLiteral("POOL_HIRE"), QStringLiteral("CROSS_HIRE")};
    TframeEntityAttributeEditor vehicleEditor;
    vehicleEditor.InitialiseWithSubTypes(QStringLiteral("VEHICLE"), {QStringLiteral("VEHICLE_MODEL")},
                                         {QStringLiteral("Transit LWB")}, definitions.get(), readWriter.get(),
                                         QStringLiteral("DEMO1"), {&stats}, excluded);
    TAttributeNode* node = Node("v-miles", vehicleEditor.Nodes());
    ASSERT_NE(node, nullptr);
    // Exclusion does not keep the field from being shown: the row has the value of the data set.
    EXPECT_EQ(vehicleEditor.RowValue(node).toInt(), 12345);
    // The row is changed on purpose. Without a new value an unchanged data set would not show that
    // the save left the field alone.
    vehicleEditor.SetRowValue(node, 99);
    vehicleEditor.SaveValues(definitions.get(), readWriter.get(), QStringLiteral("DEMO1"), {&stats}, excluded);
    EXPECT_EQ(stats.FieldByName(QStringLiteral("Miles to Date"))->AsInteger(), 12345);
}

TEST_F(AttributeFramesTest, SearchRowsEachTestThatTheEntityHasSuchAValue)
{
    // Two sub types each have a Colour of the same type. The search frame gives them one row, with
    // s-colour-a as the node's key and s-colour-b as its extra key.
    StoreDefinition(QStringLiteral("s-colour-a"), QStringLiteral("Colour"), 1, false, QStringLiteral("VEHICLE"), {},
                    QStringLiteral("VEHICLE_MODEL"), QStringLiteral("Hatch 1.2"));
    StoreDefinition(QStringLiteral("s-colour-b"), QStringLiteral("Colour"), 1, false, QStringLiteral("VEHICLE"), {},
                    QStringLiteral("VEHICLE_MODEL"), QStringLiteral("Transit LWB"));
    StoreDefinition(QStringLiteral("s-towbar"), QStringLiteral("Towbar"), 5, false, QStringLiteral("VEHICLE"));
    // The group is loaded because a search load brings in every group, but its only attribute is
    // not searchable. The category is left without a row and must be hidden.
    StoreDefinition(QStringLiteral("s-hidden"), QStringLiteral("Hidden group"), 0, true, QStringLiteral("VEHICLE"));
    StoreDefinition(QStringLiteral("s-hidden-1"), QStringLiteral("Internal note"), 1, false, QStringLiteral("VEHICLE"),
                    QStringLiteral("s-hidden"), {}, {}, {}, false, false);
    // The two colours are stored under different definitions, and both contain "ab": inside "xaby"
    // and at the start of "abba". Towbar is what tells the vehicles apart.
    StoreValue(QStringLiteral("s-colour-a"), QStringLiteral("DEMO1"), QStringLiteral("VEHICLE"),
               QStringLiteral("xaby"));
    StoreValue(QStringLiteral("s-towbar"), QStringLiteral("DEMO1"), QStringLiteral("VEHICLE"), QStringLiteral("True"));
    StoreValue(QStringLiteral("s-colour-b"), QStringLiteral("DEMO2"), QStringLiteral("VEHICLE"),
               QStringLiteral("abba"));
    StoreValue(QStringLiteral("s-towbar"), QStringLiteral("DEMO2"), QStringLiteral("VEHICLE"), QStringLiteral("False"));

    definitions->LoadSearchableByEntityType(QStringLiteral("VEHICLE"), true);
    TframeEntityAttributeSearch search;
    search.InitialiseForEntityType(QStringLiteral("VEHICLE"), definitions.get());
    EXPECT_EQ(VisibleCaptions(nullptr, search.Grid()), (QStringList{"Colour", "Towbar"}));
    // Untouched rows give no condition, not even the test for the entity type.
    EXPECT_EQ(search.BuildSearchSQL(), QString());
    TAttributeNode* colour = Node("s-colour-a", search.Nodes());
    TAttributeNode* towbar = Node("s-towbar", search.Nodes());
    ASSERT_TRUE(colour && towbar);
    EXPECT_EQ(colour->ExtraKeys, QStringList{QStringLiteral("s-colour-b")});

    // Runs the real vehicle query with the current condition in place of its marker. The search
    // frame is captured by reference, so each call sees the rows as they are then. At least one
    // row must be filled, or the query would end up with a bare WHERE. Codes keep the order in
    // which the query returns them.
    auto found = [&] {
        TQuorvelDataLayer* dl = QuorvelDataLayer();
        std::unique_ptr<TMWClientQuery> q(
            dl->CreateQuery(nullptr, QStringLiteral("TdmVehicle.RunAttributeSearchQuery")));
        QString sql = q->SQL();
        q->SetSQL(sql.replace(QStringLiteral("<%ATTRIBUTE_VALUES_WHERCLAUSE%>"),
                              QStringLiteral("WHERE ") + search.BuildSearchSQL()));
        dl->OpenQuery(q.get(), {2000}, true, rlkFromComment);
        QStringList codes;
        for (q->First(); !q->Eof(); q->Next())
            codes << q->FieldByName(QStringLiteral("Vehicle Stock Code"))->AsString();
        return codes;
    };
    // An invalid variant leaves a row out of the search, while false searches for vehicles stored
    // as "False". Filled rows must all hold: "zz" with true finds nothing, although DEMO1 has a
    // towbar.
    const struct
    {
        QVariant Colour;
        QVariant Towbar;
        QStringList Found;
    } cases[] = {
        {QStringLiteral("ab"), QVariant(), {"DEMO1", "DEMO2"}},
        {QStringLiteral("ab"), true, {"DEMO1"}},
        {QVariant(), false, {"DEMO2"}},
        {QStringLiteral("zz"), true, {}},
        // Typed wildcards are text: "a_b" is not "abb", "%" is not everything.
        {QStringLiteral("a_b"), QVariant(), {}},
        {QStringLiteral("%"), QVariant(), {}},
        {QStringLiteral("b!"), QVariant(), {}},
    };
    // Both rows are set each time, so nothing is left over from the case before.
    for (const auto& c : cases) {
        search.SetRowValue(colour, c.Colour);
        search.SetRowValue(towbar, c.Towbar);
        EXPECT_EQ(found(), c.Found) << search.BuildSearchSQL().toStdString();
    }
    // Towbar is cleared so that the text below holds the Colour row alone.
    search.SetRowValue(towbar, QVariant());
    search.SetRowValue(colour, QStringLiteral("O'Neil"));
    // Pins the whole condition: the apostrophe is doubled, and the two definitions of the row are
    // alternatives inside a single sub-select.
    EXPECT_EQ(search.BuildSearchSQL(),
              QStringLiteral(
                  "(ENTITY_TYPE = 'VEHICLE') AND (ENTITY_ID IN (SELECT ENTITY_ID FROM ATTRIBUTE_VALUES WHERE "
                  "(ENTITY_TYPE = 'VEHICLE') AND (((ATTRIBUTE_DEFINITION_ID = 's-colour-a') AND "
                  "(ATTRIBUTE_VALUE LIKE '%O''Neil%' ESCAPE '!')) OR ((ATTRIBUTE_DEFINITION_ID = 's-colour-b') AND "
                  "(ATTRIBUTE_VALUE LIKE '%O''Neil%' ESCAPE '!')))))"));
    // No colour contains the name, but the query has to run, which shows that the quoted
    // apostrophe is valid SQL.
    EXPECT_EQ(found(), QStringList());
}

// A number is found whichever way it is typed: the search compares the text the writer stores
// for its type, and the writer stores the editor's value in that same form.
TEST_F(AttributeFramesTest, NumbersAreFoundInTheFormTheyAreStoredIn)
{
    // One definition for each numeric type, since each has its own way from the typed value to the
    // stored text.
    StoreDefinition(QStringLiteral("n-seats"), QStringLiteral("Seats"), AttributeDataType::Number, false,
                    QStringLiteral("VEHICLE"));
    StoreDefinition(QStringLiteral("n-load"), QStringLiteral("Load"), AttributeDataType::Decimal, false,
                    QStringLiteral("VEHICLE"));
    StoreDefinition(QStringLiteral("n-excess"), QStringLiteral("Excess"), AttributeDataType::Currency, false,
                    QStringLiteral("VEHICLE"));
    definitions->LoadByEntityType(QStringLiteral("VEHICLE"), true);
    // What the editor hands the writer: an integer, a double and an amount.
    const struct
    {
        const char* Key;
        const char* Vehicle;
        QVariant Edited;
    } stored[] = {
        {"n-seats", "DEMO1", 10}, {"n-load", "DEMO1", 10.0}, {"n-excess", "DEMO1", QVariant::fromValue(Currency(10))},
        {"n-seats", "DEMO2", 7},  {"n-load", "DEMO2", 10.5}, {"n-excess", "DEMO2", QVariant::fromValue(Currency(250))},
    };
    // WriteValue takes the definition from the current record, so Locate has to move there first.
    // A key not found ends the test, as the value would otherwise go to another attribute.
    for (const auto& v : stored) {
        ASSERT_TRUE(definitions->Locate(QStringLiteral("ATTRIBUTE_DEFINITION_ID"), QLatin1String(v.Key)));
        EXPECT_TRUE(readWriter->WriteValue(definitions.get(), QLatin1String(v.Vehicle), v.Edited, {}));
    }
    // Until now the values are only in the read-writer's own rows; the search query reads the
    // database.
    readWriter->ApplyUpdates();

    // Reuses the same definitions object, which now holds the searchable set in place of the one
    // used for writing.
    definitions->LoadSearchableByEntityType(QStringLiteral("VEHICLE"), true);
    TframeEntityAttributeSearch search;
    search.InitialiseForEntityType(QStringLiteral("VEHICLE"), definitions.get());
    // Sorted and joined to one text, so a case does not depend on the order of the query, and no
    // match is the empty text.
    auto found = [&] {
        TQuorvelDataLayer* dl = QuorvelDataLayer();
        std::unique_ptr<TMWClientQuery> q(
            dl->CreateQuery(nullptr, QStringLiteral("TdmVehicle.RunAttributeSearchQuery")));
        QString sql = q->SQL();
        q->SetSQL(sql.replace(QStringLiteral("<%ATTRIBUTE_VALUES_WHERCLAUSE%>"),
                              QStringLiteral("WHERE ") + search.BuildSearchSQL()));
        dl->OpenQuery(q.get(), {2000}, true, rlkFromComment);
        QStringList codes;
        for (q->First(); !q->Eof(); q->Next())
            codes << q->FieldByName(QStringLiteral("Vehicle Stock Code"))->AsString();
        codes.sort();
        return codes.join(u',');
    };
    // Each typed form must lead to the stored text. "10.00" for Load becomes "10" and finds DEMO1,
    // and "10.50" becomes "10.5" and finds DEMO2. "11" is stored nowhere, so nothing is found.
    const struct
    {
        const char* Key;
        QVariant Typed;
        const char* Found;
    } cases[] = {
        {"n-seats", 10, "DEMO1"},
        {"n-seats", QStringLiteral("10"), "DEMO1"},
        {"n-seats", 7, "DEMO2"},
        {"n-load", QStringLiteral("10"), "DEMO1"},
        {"n-load", QStringLiteral("10.0"), "DEMO1"},
        {"n-load", QStringLiteral("10.00"), "DEMO1"},
        {"n-load", 10, "DEMO1"},
        {"n-load", QStringLiteral("10.50"), "DEMO2"},
        {"n-load", QStringLiteral("11"), ""},
        {"n-excess", QStringLiteral("10.00"), "DEMO1"},
        {"n-excess", QVariant::fromValue(Currency(10)), "DEMO1"},
        {"n-excess", QStringLiteral("250.0"), "DEMO2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Key) + " " + c.Typed.toString().toStdString());
        // All rows are cleared first because filled rows are joined with AND. Seats 10 left over
        // from an earlier case would keep Load 10.50 from finding DEMO2.
        for (const char* key : {"n-seats", "n-load", "n-excess"})
            search.SetRowValue(Node(key, search.Nodes()), QVariant());
        search.SetRowValue(Node(c.Key, search.Nodes()), c.Typed);
        EXPECT_EQ(found(), QString::fromLatin1(c.Found)) << search.BuildSearchSQL().toStdString();
    }
}

// The stored form of each kind of value, typed or as text, as the writer and the search share it.
TEST(AttributeStoredText, NumbersTakeOneFormAndOtherValuesTheirText)
{
    // Numbers lose surrounding blanks and trailing zeros: " 10 " gives "10" and "2.50" gives
    // "2.5". Text that is no number, such as "ten", comes back as it is. String keeps "10.00" in
    // full, because there the zeros are part of the text. An invalid value gives the empty text,
    // which the search takes as no condition.
    const struct
    {
        quint8 Type;
        QVariant Value;
        const char* Text;
    } cases[] = {
        {AttributeDataType::Number, 10, "10"},
        {AttributeDataType::Number, QStringLiteral("10.0"), "10"},
        {AttributeDataType::Number, QStringLiteral(" 10 "), "10"},
        {AttributeDataType::Number, QStringLiteral("-3"), "-3"},
        {AttributeDataType::Number, QStringLiteral("ten"), "ten"},
        {AttributeDataType::Decimal, QStringLiteral("10.00"), "10"},
        {AttributeDataType::Decimal, 10.0, "10"},
        {AttributeDataType::Decimal, QStringLiteral("2.50"), "2.5"},
        {AttributeDataType::Decimal, QStringLiteral("abc"), "abc"},
        {AttributeDataType::Currency, QStringLiteral("12.340"), "12.34"},
        {AttributeDataType::Currency, QVariant::fromValue(Currency(12.34)), "12.34"},
        {AttributeDataType::String, QStringLiteral("10.00"), "10.00"},
        {AttributeDataType::YesNo, true, "True"},
        {AttributeDataType::Decimal, QVariant(), ""},
    };
    // The type is cast to int for the message, as a quint8 would be printed as a character.
    for (const auto& c : cases)
        EXPECT_EQ(TAttributeValueReadWriter::StoredText(c.Type, c.Value), QString::fromLatin1(c.Text))
            << int(c.Type) << " " << c.Value.toString().toStdString();
}

} // namespace
