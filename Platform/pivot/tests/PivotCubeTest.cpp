/*
 * Checks the cube on five small records, the slice's JSON round trip and the script controller.
 * The fixture fills a memory table and sets it as the cube's source; each cube test then sets a
 * slice and compares single values or the whole table that Fill makes. Expected figures can be
 * added up by hand from the records in SetUp.
 */
#include "pivot/PivotCube.h"
#include "pivot/PivotScriptController.h"

#include "memtable/Field.h"
#include "memtable/FieldDefs.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Currency.h"
#include "vcl/Exceptions.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

Currency Pence(qint64 APence)
{
    // Goes from whole pence to raw units without a double, so the expected amounts carry no
    // rounding of their own.
    return Currency::FromRaw(APence * (Currency::Scale / 100));
}

// Hires by site and group with their takings.
class PivotCubeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Wide enough for the 300-character site that a later test appends.
        m_rows.FieldDefs().Add(QStringLiteral("Site"), ftString, 400);
        m_rows.FieldDefs().Add(QStringLiteral("Group"), ftString, 10);
        m_rows.FieldDefs().Add(QStringLiteral("Days"), ftInteger);
        m_rows.FieldDefs().Add(QStringLiteral("Takings"), ftCurrency);
        m_rows.Open();
        // The order matters: Records answers with 1-based positions in this list. STH has no
        // record of group B, which leaves one cell without a value.
        const struct
        {
            const char* Site;
            const char* Group;
            int Days;
            Currency Takings;
        } rows[] = {{"NTH", "A", 2, Pence(1010)},
                    {"NTH", "B", 3, Pence(2020)},
                    {"STH", "A", 4, Pence(30)},
                    {"NTH", "A", 1, Pence(5)},
                    {"STH", "A", 5, Pence(100)}};
        for (const auto& r : rows)
            m_rows.AppendRecord({QLatin1String(r.Site), QLatin1String(r.Group), r.Days, QVariant::fromValue(r.Takings)});
        // The source is set after the records are in; a test that changes them sets the source or
        // a slice again before it looks at the cube.
        m_cube.SetSource(&m_rows);
    }
    static TPivotSlice BySiteAndGroup()
    {
        TPivotSlice s;
        s.RowFields = {QStringLiteral("Site")};
        s.ColumnFields = {QStringLiteral("Group")};
        s.Measures = {{QStringLiteral("Takings"), TPivotAggregate::Sum}, {QStringLiteral("Days"), TPivotAggregate::Max}};
        return s;
    }
    // The table's rows as "a|b;c|d".
    static QString Rows(TDataSet& ATable)
    {
        // Walks the table with its own cursor, so the table stands at its end afterwards. An empty
        // field gives an empty text between two bars.
        QStringList rows;
        for (ATable.First(); !ATable.Eof(); ATable.Next()) {
            QStringList cells;
            for (TField* f : ATable.Fields())
                cells << f->AsString();
            rows << cells.join(u'|');
        }
        return rows.join(u';');
    }

    // Declared before the cube that points to it, so it is destroyed after the cube.
    TkbmMemTable m_rows;
    TPivotCube m_cube;
};

TEST_F(PivotCubeTest, MoneyIsSummedExactlyPerCellRowColumnAndOverall)
{
    m_cube.SetSlice(BySiteAndGroup());
    ASSERT_EQ(m_cube.RowKeys(), (QList<QStringList>{{"NTH"}, {"STH"}}));
    ASSERT_EQ(m_cube.ColumnKeys(), (QList<QStringList>{{"A"}, {"B"}}));
    // NTH and A come from records 1 and 4: 1010 + 5 = 1015 pence.
    EXPECT_EQ(m_cube.Value(0, 0, 0).value<Currency>(), Pence(1015));
    EXPECT_FALSE(m_cube.Value(1, 1, 0).isValid()); // no STH hire of group B
    // The row total adds group B: 1015 + 2020 = 3035. The column total of A is 1015 + 130 = 1145,
    // and all five records make 3165.
    EXPECT_EQ(m_cube.Value(0, -1, 0).value<Currency>(), Pence(3035));
    EXPECT_EQ(m_cube.Value(-1, 0, 0).value<Currency>(), Pence(1145));
    EXPECT_EQ(m_cube.Value(-1, -1, 0).value<Currency>(), Pence(3165));
    // A total of a Max measure is the greatest value overall, 5 days, and not a sum of the cells'
    // maxima.
    EXPECT_EQ(m_cube.Value(-1, -1, 1).toLongLong(), 5);
    // STH and A are the third and the fifth record; the total over the rows of group B holds just
    // the second.
    EXPECT_EQ(m_cube.Records(1, 0), (QList<int>{3, 5}));
    EXPECT_EQ(m_cube.Records(-1, 1), (QList<int>{2}));

    TkbmMemTable table;
    m_cube.Fill(table);
    QStringList names;
    for (TField* f : table.Fields())
        names << f->FieldName();
    EXPECT_EQ(names, (QStringList{"Site", "A - Sum of Takings", "A - Max of Days", "B - Sum of Takings",
                                  "B - Max of Days", "Grand Total - Sum of Takings", "Grand Total - Max of Days"}));
    EXPECT_EQ(table.FieldByName(QStringLiteral("A - Sum of Takings"))->DataType(), ftCurrency);
    table.Last();
    EXPECT_EQ(table.FieldByName(QStringLiteral("Site"))->AsString(), QStringLiteral("Grand Total"));
    EXPECT_EQ(table.FieldByName(QStringLiteral("Grand Total - Sum of Takings"))->AsCurrency(), Pence(3165));
    int column = 0, measure = 0;
    // One row field comes first, then two measures per column key. Column 3 is therefore (3 - 1) /
    // 2 = 1, group B, with measure 0, while 6 lies past both keys and belongs to the totals.
    ASSERT_TRUE(m_cube.CellOfColumn(3, column, measure));
    EXPECT_EQ(column, 1);
    EXPECT_EQ(measure, 0);
    ASSERT_TRUE(m_cube.CellOfColumn(6, column, measure));
    EXPECT_EQ(column, -1);
    EXPECT_EQ(measure, 1);
    EXPECT_FALSE(m_cube.CellOfColumn(0, column, measure));
}

TEST_F(PivotCubeTest, FiltersAverageAndCountWithoutColumnFields)
{
    TPivotSlice s;
    s.RowFields = {QStringLiteral("Group")};
    s.Measures = {{QStringLiteral("Takings"), TPivotAggregate::Average}, {QStringLiteral("Days"), TPivotAggregate::Count}};
    s.Filters.insert(QStringLiteral("Site"), {QStringLiteral("STH")});
    m_cube.SetSlice(s);
    TkbmMemTable table;
    m_cube.Fill(table);
    // The filter leaves the two STH records, 30 and 100 pence, so the average is 65 and the count
    // 2. Group B has no row because its only record is filtered out. Without column fields the
    // measures stand once, with no second set for the totals.
    EXPECT_EQ(Rows(table), QStringLiteral("A|0.65|2;Grand Total|0.65|2"));
    EXPECT_EQ(m_cube.Value(0, -1, 0).value<Currency>(), Pence(65));
}

TEST_F(PivotCubeTest, AnEmptySourceAndAnUnknownFieldLeaveAUsableCube)
{
    TPivotSlice bad = BySiteAndGroup();
    bad.RowFields = {QStringLiteral("Nope")};
    m_cube.SetSlice(BySiteAndGroup());
    // The good slice is set first so that the failed call has something to leave untouched.
    EXPECT_THROW(m_cube.SetSlice(bad), Exception);
    EXPECT_EQ(m_cube.Slice(), BySiteAndGroup());
    m_rows.EmptyTable();
    // Setting the same source again makes the cube read the emptied table.
    m_cube.SetSource(&m_rows);
    TkbmMemTable table;
    m_cube.Fill(table);
    // No keys remain, so the table has the site, the two total columns and the totals row; its
    // measures are empty and not zero.
    EXPECT_EQ(Rows(table), QStringLiteral("Grand Total||"));
}

TEST(PivotSliceTest, ASliceReadsBackAsItWasSavedAndOtherBytesAreRefused)
{
    TPivotSlice s;
    s.RowFields = {QStringLiteral("Site"), QStringLiteral("Make")};
    s.ColumnFields = {QStringLiteral("Group")};
    s.Measures = {{QStringLiteral("Takings"), TPivotAggregate::Min}};
    // The quotes in the second value must survive the escaping of JSON.
    s.Filters.insert(QStringLiteral("Group"), {QStringLiteral("A"), QStringLiteral("B \"x\"")});
    EXPECT_EQ(TPivotSlice::FromJson(s.ToJson()), s);
    // Valid JSON, refused for lack of the format mark; the next one does not parse at all.
    EXPECT_THROW(TPivotSlice::FromJson("{\"rows\": []}"), Exception);
    EXPECT_THROW(TPivotSlice::FromJson("not json"), Exception);
}

TEST(PivotScriptControllerTest, AScriptTellsItsProceduresAndRunsThem)
{
    TPivotScriptController script;
    // Any object with properties; a timer's interval serves as a counter.
    auto* counter = new QTimer;
    counter->setInterval(0);
    // Added before the script, so the call below works only if the new engine gets the object too.
    // The controller deletes the timer, which has no parent.
    script.AddObject(QStringLiteral("counter"), counter);
    script.SetScript(QStringLiteral("function OnLoaded() { counter.interval = counter.interval + 1; }"));
    EXPECT_TRUE(script.Compiled());
    EXPECT_TRUE(script.HasProcedure(QStringLiteral("OnLoaded")));
    EXPECT_FALSE(script.HasProcedure(QStringLiteral("OnSaved")));
    EXPECT_TRUE(script.Run(QStringLiteral("OnLoaded")));
    EXPECT_EQ(counter->interval(), 1);
    // A new script forgets the old one's functions; one that does not compile offers none.
    script.SetScript(QStringLiteral("function OnSaved() {}"));
    EXPECT_FALSE(script.HasProcedure(QStringLiteral("OnLoaded")));
    script.SetScript(QStringLiteral("function OnLoaded( {"));
    EXPECT_FALSE(script.Compiled());
    EXPECT_FALSE(script.HasProcedure(QStringLiteral("OnLoaded")));
    // The text compiles and the function exists; the error comes only when it is called, so it is
    // Run that reports it.
    script.SetScript(QStringLiteral("function OnLoaded() { throw new Error('no'); }"));
    EXPECT_FALSE(script.Run(QStringLiteral("OnLoaded")));
    EXPECT_FALSE(script.ErrorText().isEmpty());
}

} // namespace

namespace {

TEST_F(PivotCubeTest, ALongRowKeyIsNeverCut)
{
    const QString longSite = QString(300, u'S');
    m_rows.AppendRecord({longSite, QStringLiteral("A"), 1, QVariant::fromValue(Pence(100))});
    TPivotSlice s;
    s.RowFields = {QStringLiteral("Site")};
    s.Measures = {{QStringLiteral("Days"), TPivotAggregate::Sum}};
    m_cube.SetSlice(s);
    TkbmMemTable table;
    m_cube.Fill(table);
    QStringList sites;
    for (table.First(); !table.Eof(); table.Next())
        sites << table.FieldByName(QStringLiteral("Site"))->AsString();
    // The long key sorts between the others because its second letter S comes before the T of STH.
    // It must be whole in the filled table as well as in the cube.
    EXPECT_EQ(sites, (QStringList{QStringLiteral("NTH"), longSite, QStringLiteral("STH"), QStringLiteral("Grand Total")}));
}

} // namespace

namespace {

TEST_F(PivotCubeTest, MasterValuesStandOnceUnlessRepeated)
{
    TPivotSlice s;
    s.RowFields = {QStringLiteral("Site"), QStringLiteral("Group")};
    s.Measures = {{QStringLiteral("Days"), TPivotAggregate::Sum}};
    m_cube.SetSlice(s);
    TkbmMemTable table;
    m_cube.Fill(table, false);
    // Only the outer field is left blank on a repeat: NTH stands on its first row, while the group
    // is written on each. The days are 2 + 1, 3 and 4 + 5, together 15.
    EXPECT_EQ(Rows(table), QStringLiteral("NTH|A|3;|B|3;STH|A|9;Grand Total||15"));
    // Filling the same table again must replace the rows of the first call.
    m_cube.Fill(table);
    EXPECT_EQ(Rows(table), QStringLiteral("NTH|A|3;NTH|B|3;STH|A|9;Grand Total||15"));
}

} // namespace
