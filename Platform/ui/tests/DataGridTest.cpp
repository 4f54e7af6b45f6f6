/*
 * Exercises the data grid from its row model to its exported files, comparing results with values
 * worked out separately from generated rows. The fixture tests call Define, Fill and Bind in that
 * order, then change columns, grouping, filters or summaries and read back rows, footers or files.
 * Record numbers count table rows from 0, whereas display rows include group rows and leave out
 * filtered and collapsed ones; DisplayRowRecord leads from the second to the first. The table's
 * cursor and the grid's focus follow each other, so moving one moves the other. Two export tests
 * hand their file to Python and check what another program reads.
 */
#include "ui/DataGrid.h"
#include "ui/DataGridParts.h"

#include "memtable/kbmMemTable.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/NumberFormat.h"
#include "vcl/Variants.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <unzip.h>

#include "ExternalReader.h"

#include <algorithm>
#include <map>

namespace {

// Deliberately usable as a sort check: Fill deals these out in this order, while groups appear as
// BOOKING, CHECKED IN, ENQUIRY, ON HIRE, RETURNED.
const char* const kStatuses[] = {"BOOKING", "ON HIRE", "RETURNED", "CHECKED IN", "ENQUIRY"};

// The grid is declared last and so destroyed first, while the source and the table it is bound to
// still exist.
struct TGridFixture : ::testing::Test
{
    TkbmMemTable table;
    TDataSource source;
    TDataGrid grid;

    // Must run before Fill, because it also opens the table. Column names used by the tests derive
    // from these field names with the blanks taken out, so renaming a field here breaks the
    // ColumnByName calls.
    void Define()
    {
        table.FieldDefs().Add(QStringLiteral("Booking No"), ftInteger);
        table.FieldDefs().Add(QStringLiteral("Status"), ftString, 12);
        table.FieldDefs().Add(QStringLiteral("Site"), ftString, 3);
        table.FieldDefs().Add(QStringLiteral("Net"), ftCurrency);
        table.FieldDefs().Add(QStringLiteral("Seats"), ftInteger);
        table.FieldDefs().Add(QStringLiteral("Due"), ftDate);
        table.FieldDefs().Add(QStringLiteral("Insured"), ftInteger);
        table.Open();
    }

    // Raw units are ten-thousandths: row 0 gives 1 (0.0001), row 1 gives 2501 (0.2501), and row
    // 9973 starts again at 1. The odd ten-thousandth in every amount makes a total summed from
    // rounded values differ from the exact one.
    static Currency NetOf(int i) { return Currency::FromRaw(qint64(i % 9973) * 2500 + 1); }

    // Every value depends only on the row index, so tests can predict counts and sums. Row i has
    // record number i but Booking No i + 1. Example: row 4 is booking 5, ENQUIRY, LDS, 1.0001 net,
    // 6 seats, not insured. Controls are disabled during the loop so that bound controls are not
    // refreshed for each row, and First leaves the cursor on record 0.
    void Fill(int rows)
    {
        table.DisableControls();
        for (int i = 0; i < rows; ++i)
            table.AppendRecord({i + 1, QString::fromLatin1(kStatuses[i % 5]),
                                i % 3 ? QStringLiteral("LDS") : QStringLiteral("BRS"), QVariant::fromValue(NetOf(i)),
                                2 + i % 6, QVariant::fromValue(TDateTime(45000 + i % 400)), i % 2 ? -1 : 0});
        table.EnableControls();
        table.First();
    }

    // Needs the open table, since CreateAllColumns makes one column per field. The fixed size
    // gives the tests that click, scroll or measure a known width to work with.
    void Bind()
    {
        source.SetDataSet(&table);
        grid.SetDataSource(&source);
        grid.CreateAllColumns();
        grid.resize(900, 500);
    }
};

// Returns the unpacked bytes of one entry. An archive that can't be opened, a missing entry and an
// empty entry all give an empty array, so callers have to check for content before they conclude
// anything from a text not being there.
QByteArray ReadZipEntry(const QString& zipPath, const char* entry)
{
    QByteArray result;
    unzFile zip = unzOpen(QFile::encodeName(zipPath).constData());
    if (!zip)
        return result;
    if (unzLocateFile(zip, entry, 0) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[8192];
        int n;
        // The reader returns the number of bytes read, 0 at the end and a negative code on an
        // error, so both of the latter stop the loop; after an error the bytes read so far are
        // still returned.
        while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            result.append(buffer, n);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return result;
}

TEST(GridNames, ColumnNamesAndSummaryKinds)
{
    EXPECT_EQ(ColumnNameForField(QStringLiteral("Client No")), QStringLiteral("colClientNo"));
    // What is offered follows from what the type allows: dates can be compared but not added up,
    // texts can only be counted, and money takes every kind. The order of the list counts as well.
    EXPECT_EQ(SummaryKindsForFieldType(ftDate), (QList<TSummaryKind>{skNone, skCount, skMax, skMin}));
    EXPECT_EQ(SummaryKindsForFieldType(ftString), (QList<TSummaryKind>{skNone, skCount}));
    EXPECT_EQ(SummaryKindsForFieldType(ftCurrency),
              (QList<TSummaryKind>{skNone, skCount, skMax, skMin, skSum, skAverage}));
}

TEST_F(TGridFixture, HundredThousandRowsGroupedWithExactFootersAndGroupSummaries)
{
    Define();
    const int rows = 100000;
    Fill(rows);
    Bind();
    // FooterValue takes the position in which a summary was added, so these four calls fix the
    // indexes 0 to 3 used below. Group summaries are numbered separately, from 0.
    grid.AddFooterSummary(QStringLiteral("colNet"), QStringLiteral("Net"), skSum);
    grid.AddFooterSummary(QStringLiteral("colBookingNo"), QStringLiteral("Booking No"), skCount);
    grid.AddFooterSummary(QStringLiteral("colDue"), QStringLiteral("Due"), skMax);
    grid.AddFooterSummary(QStringLiteral("colSeats"), QStringLiteral("Seats"), skAverage);
    grid.AddGroupSummary(QStringLiteral("Net"), skSum, QStringLiteral("0.00"));
    // A count needs no field: with an empty name it counts the records of the group.
    grid.AddGroupSummary(QString(), skCount);
    grid.ColumnByName(QStringLiteral("colStatus"))->SetGroupIndex(0);
    grid.SetFooterVisible(true);
    grid.SetGroupByBoxVisible(true);

    // Totals are collected in raw integers, so the comparison with the grid is exact and has no
    // rounding tolerance. The map also sorts its keys, which gives the same order as the grid's
    // ascending groups.
    std::map<QString, std::pair<qint64, int>> expected; // status -> raw net sum, rows
    qint64 total = 0;
    qint64 seats = 0;
    for (int i = 0; i < rows; ++i) {
        auto& e = expected[QString::fromLatin1(kStatuses[i % 5])];
        e.first += NetOf(i).Raw();
        ++e.second;
        total += NetOf(i).Raw();
        seats += 2 + i % 6;
    }

    ASSERT_EQ(grid.DisplayRowCount(), 5) << "groups start collapsed";
    int row = 0;
    for (const auto& [status, sums] : expected) { // ascending, as the map is
        ASSERT_TRUE(grid.IsGroupRow(row));
        EXPECT_EQ(grid.GroupRecordCount(row), sums.second) << status.toStdString();
        EXPECT_EQ(grid.GroupSummaryValue(row, 0).value<Currency>().Raw(), sums.first) << status.toStdString();
        EXPECT_EQ(grid.GroupSummaryValue(row, 1).toLongLong(), sums.second);
        EXPECT_TRUE(grid.GroupRowText(row).startsWith(QStringLiteral("Status : ") + status));
        ++row;
    }
    EXPECT_EQ(grid.FooterValue(0).value<Currency>().Raw(), total);
    EXPECT_EQ(grid.FooterValue(1).toLongLong(), rows);
    // Due is 45000 + i % 400, so the latest day is 45000 + 399.
    EXPECT_EQ(double(grid.FooterValue(2).value<TDateTime>()), 45399.0);
    // 100000 rows hold 449996 seats, an average of 4.49996. The last cycle of six is cut short,
    // which is why it isn't exactly 4.5.
    EXPECT_DOUBLE_EQ(grid.FooterValue(3).toDouble(), double(seats) / rows);
    EXPECT_EQ(grid.FooterText(grid.ColumnByName(QStringLiteral("colNet"))),
              FormatCurr(QStringLiteral(",0.00"), Currency::FromRaw(total)));

    grid.FullExpand();
    // Every record plus the five group rows, which stay in place above their records.
    EXPECT_EQ(grid.DisplayRowCount(), rows + 5);
    // A filter text without an operator matches regardless of case, and one row in five is ON
    // HIRE, which leaves 20000.
    grid.ColumnByName(QStringLiteral("colStatus"))->SetFilterText(QStringLiteral("on h"));
    EXPECT_EQ(grid.FilteredRecordCount(), rows / 5);
    EXPECT_EQ(grid.FooterValue(0).value<Currency>().Raw(), expected[QStringLiteral("ON HIRE")].first)
        << "footers count the filtered rows";

    // The shown rows are painted on demand: a full paint of the view stays cheap.
    grid.show();
    // Rendering to a pixmap forces a real paint while the 20000 filtered rows are expanded.
    const QPixmap shot = grid.grab();
    EXPECT_FALSE(shot.isNull());
}

TEST_F(TGridFixture, SortNestedGroupsExpandAndFocus)
{
    Define();
    Fill(30);
    Bind();
    TGridColumn* site = grid.ColumnByName(QStringLiteral("colSite"));
    TGridColumn* status = grid.ColumnByName(QStringLiteral("colStatus"));
    TGridColumn* number = grid.ColumnByName(QStringLiteral("colBookingNo"));
    // Group indexes set the nesting: Site is the outer level 0 and Status the inner level 1. The
    // sort on Booking No then orders the records inside the innermost groups.
    site->SetGroupIndex(0);
    status->SetGroupIndex(1);
    number->SetSortOrder(soDescending);

    ASSERT_EQ(grid.DisplayRowCount(), 2); // BRS, LDS
    EXPECT_TRUE(grid.GroupRowText(0).startsWith(QStringLiteral("Site : BRS")));
    grid.SetGroupExpanded(0, true);
    // Opening BRS reveals one row per status, still closed: its ten bookings spread over all five
    // statuses, two in each.
    EXPECT_EQ(grid.DisplayRowCount(), 2 + 5);
    EXPECT_EQ(grid.GroupLevel(1), 1);
    grid.SetGroupExpanded(1, true); // BRS / BOOKING: bookings 1, 16 in descending order
    ASSERT_FALSE(grid.IsGroupRow(2));
    EXPECT_EQ(grid.CellText(grid.DisplayRowRecord(2), number), QStringLiteral("16"));
    EXPECT_EQ(grid.CellText(grid.DisplayRowRecord(3), number), QStringLiteral("1"));

    // The spy starts before the first focus change, so a signal for a record that already had the
    // focus would be counted too. Booking 1 is record 0, where Fill left the cursor.
    QSignalSpy focused(&grid, &TDataGrid::FocusedRecordChanged);
    grid.SetFocusedRecord(grid.DisplayRowRecord(3));
    EXPECT_EQ(table.FieldByName(QStringLiteral("Booking No"))->AsInteger(), 1) << "the cursor follows the grid";
    table.Locate(QStringLiteral("Booking No"), 16);
    EXPECT_EQ(grid.FocusedDisplayRow(), 2) << "the grid follows the cursor";
    ASSERT_EQ(focused.count(), 1) << "booking 1 was focused already";
    // The signal's second argument is the newly focused record: booking 16 is record 15.
    EXPECT_EQ(focused[0][1].toInt(), 15);

    // Booking 2 has no display row of its own while LDS is closed, so the focus has to rest on a
    // group row.
    table.Locate(QStringLiteral("Booking No"), 2); // LDS, collapsed
    EXPECT_TRUE(grid.IsGroupRow(grid.FocusedDisplayRow()));

    grid.FullCollapse();
    EXPECT_EQ(grid.DisplayRowCount(), 2);
    // Removing the groups keeps the sort order, so the thirty records now run from booking 30
    // downwards.
    grid.ClearGrouping();
    EXPECT_EQ(grid.DisplayRowCount(), 30);
    EXPECT_EQ(grid.CellText(grid.DisplayRowRecord(0), number), QStringLiteral("30"));
}

TEST_F(TGridFixture, ModelStaysConsistentUnderTheModelTester)
{
    Define();
    Fill(40);
    Bind();
    // The tester listens to the model's signals and checks its indexes and row counts after each
    // change; in Fatal mode a broken rule aborts the run rather than failing one expectation.
    QAbstractItemModelTester tester(grid.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Lets queued work run and then makes sure the model is built, so each change below is a
    // separate step for the tester and the row counts read afterwards are current.
    const auto settle = [this] {
        QCoreApplication::processEvents();
        grid.Model()->EnsureBuilt();
    };
    settle();
    EXPECT_EQ(grid.Model()->rowCount(), 40);
    TGridColumn* site = grid.ColumnByName(QStringLiteral("colSite"));
    TGridColumn* status = grid.ColumnByName(QStringLiteral("colStatus"));
    site->SetGroupIndex(0);
    settle();
    EXPECT_EQ(grid.Model()->rowCount(), 2);
    // From here BRS stays open through every change up to ClearGrouping. Updates therefore hit
    // both visible records and records hidden in a closed group.
    grid.SetGroupExpanded(0, true);
    status->SetSortOrder(soAscending);
    settle();
    table.AppendRecord({41, QStringLiteral("ON HIRE"), QStringLiteral("BRS"), QVariant::fromValue(NetOf(41)), 4,
                        QVariant::fromValue(TDateTime(45100)), 0});
    settle();
    // Booking 3 is row 2 and so belongs to LDS: the deletion takes a record out of a closed group.
    ASSERT_TRUE(table.Locate(QStringLiteral("Booking No"), 3));
    table.Delete();
    settle();
    // Booking 5 also belongs to LDS, and the new site doesn't exist yet, so the post has to create
    // a third group and move the record there.
    ASSERT_TRUE(table.Locate(QStringLiteral("Booking No"), 5));
    table.Edit();
    table.FieldByName(QStringLiteral("Site"))->SetAsString(QStringLiteral("YRK"));
    table.Post();
    settle();
    EXPECT_EQ(grid.Model()->rowCount(), 3 + 15) << "three groups, BRS expanded: 14 bookings and the one added";
    // The filter removes the groups other than LDS, including the open one, before grouping and
    // filter are taken away in two steps.
    site->SetFilterText(QStringLiteral("lds"));
    settle();
    grid.ClearGrouping();
    site->SetFilterText(QString());
    settle();
    // One appended and one deleted cancel out: 40 + 1 - 1.
    EXPECT_EQ(grid.Model()->rowCount(), 40);
    table.Close();
    settle();
    EXPECT_EQ(grid.Model()->rowCount(), 0);
}

TEST(GridSort, TextsOrderIgnoringCaseWithExactCaseBreakingATie)
{
    TkbmMemTable table;
    table.FieldDefs().Add(QStringLiteral("Name"), ftString, 20);
    table.FieldDefs().Add(QStringLiteral("Row"), ftInteger);
    table.Open();
    // U+10400 and U+10428 are one letter in two cases outside the basic plane.
    const QString deseretUpper = QString::fromUcs4(U"\U00010400");
    const QString deseretLower = QString::fromUcs4(U"\U00010428");
    // The texts are all different, so the expected order is unambiguous even though several differ
    // only in case. The Null is there to show where rows without a value go.
    const QVariant names[] = {QStringLiteral("b"),
                              QStringLiteral("B"),
                              QStringLiteral("ab"),
                              Null(),
                              QStringLiteral("a"),
                              QStringLiteral("A"),
                              QString::fromUtf8("\xC3\x89mile"),
                              QStringLiteral("zed"),
                              QStringLiteral("Ab"),
                              deseretLower,
                              deseretUpper,
                              QStringLiteral("a b"),
                              QString::fromUtf8("\xC4\x80x")};
    int row = 0;
    for (const QVariant& name : names)
        table.AppendRecord({name, row++});
    TDataSource source;
    source.SetDataSet(&table);
    TDataGrid grid;
    grid.SetDataSource(&source);
    grid.CreateAllColumns();
    TGridColumn* name = grid.ColumnByName(QStringLiteral("colName"));
    // The Null comes first and shows as empty text. The rest compare by folded characters, not by
    // a language's alphabet: a blank sorts before b, so "a b" precedes "Ab", and accented letters
    // follow z because their codes are higher. Where folding makes two texts equal, the exact
    // codes decide, which puts A before a.
    const QStringList ascending = {QString(),
                                   QStringLiteral("A"),
                                   QStringLiteral("a"),
                                   QStringLiteral("a b"),
                                   QStringLiteral("Ab"),
                                   QStringLiteral("ab"),
                                   QStringLiteral("B"),
                                   QStringLiteral("b"),
                                   QStringLiteral("zed"),
                                   QString::fromUtf8("\xC3\x89mile"),
                                   QString::fromUtf8("\xC4\x80x"),
                                   deseretUpper,
                                   deseretLower};
    struct Case
    {
        TGridSortOrder order;
        bool reversed;
    };
    // Descending must be the exact mirror image, with case ties reversed too and the Null at the
    // end.
    for (const Case c : {Case{soAscending, false}, Case{soDescending, true}}) {
        name->SetSortOrder(c.order);
        ASSERT_EQ(grid.DisplayRowCount(), int(ascending.size()));
        QStringList shown;
        for (int r = 0; r < grid.DisplayRowCount(); ++r)
            shown << grid.CellText(grid.DisplayRowRecord(r), name);
        QStringList expected = ascending;
        if (c.reversed)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected) << "sort order " << int(c.order);
    }
}

// Two text keys, the outer ascending and the inner descending, over texts with repeats
// that differ in case only: rows of equal keys keep their dataset order. A row being edited
// sorts by its edited text, and the order follows when that text changes again.
TEST(GridSort, TwoTextKeysStableWithARowInEdit)
{
    TkbmMemTable table;
    table.FieldDefs().Add(QStringLiteral("City"), ftString, 20);
    table.FieldDefs().Add(QStringLiteral("Name"), ftString, 20);
    table.FieldDefs().Add(QStringLiteral("Row"), ftInteger);
    table.Open();
    const char* const cities[] = {"York", "leeds", "Leeds", "york", "Hull"};
    const char* const names[] = {"ann", "Bob", "bob", "Ann", "cy"};
    int nullCities = 0;
    // Both texts follow from i % 5, so rows such as 0 and 5 (York, ann) agree in both keys and
    // must keep their table order. Rows 3, 10, 17, 24, 31 and 38 have no city, which makes
    // nullCities 6.
    for (int i = 0; i < 40; ++i) {
        const bool noCity = i % 7 == 3;
        nullCities += noCity;
        table.AppendRecord({noCity ? Null() : QVariant(QString::fromLatin1(cities[(i * 3) % 5])),
                            QString::fromLatin1(names[(i * 2) % 5]), i});
    }
    TDataSource source;
    source.SetDataSet(&table);
    TDataGrid grid;
    grid.SetDataSource(&source);
    grid.CreateAllColumns();
    TGridColumn* city = grid.ColumnByName(QStringLiteral("colCity"));
    TGridColumn* name = grid.ColumnByName(QStringLiteral("colName"));
    TGridColumn* rowColumn = grid.ColumnByName(QStringLiteral("colRow"));

    // A second statement of the grid's text rule to check it against: Null before any text and
    // equal to another Null, then a comparison without case, then the exact one to break a tie.
    const auto textCompare = [](const QVariant& a, const QVariant& b) {
        const bool na = VarIsNull(a), nb = VarIsNull(b);
        if (na || nb)
            return na == nb ? 0 : (na ? -1 : 1);
        const int c = QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
        return c != 0 ? c : QString::compare(a.toString(), b.toString());
    };
    // The rows by their Row value, in the order the grid should show them.
    const auto expected = [&] {
        std::vector<std::pair<QVariantList, int>> rows;
        for (table.First(); !table.Eof(); table.Next())
            rows.push_back({{table.FieldByName(QStringLiteral("City"))->Value(),
                             table.FieldByName(QStringLiteral("Name"))->Value()},
                            table.FieldByName(QStringLiteral("Row"))->AsInteger()});
        // The sort must be stable or rows equal in both keys could change places. The second key
        // is turned round by testing for > 0. The six rows without a city come out as 17, 31, 3,
        // 38, 10, 24: cy, bob, Bob twice in row order, ann, Ann.
        std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
            const int c = textCompare(a.first[0], b.first[0]);
            if (c != 0)
                return c < 0;
            return textCompare(a.first[1], b.first[1]) > 0;
        });
        QStringList order;
        for (const auto& r : rows)
            order << QString::number(r.second);
        return order;
    };
    const auto shown = [&] {
        QStringList order;
        for (int r = 0; r < grid.DisplayRowCount(); ++r)
            order << grid.CellText(grid.DisplayRowRecord(r), rowColumn);
        return order;
    };

    // The walk through the table moves its cursor, so this order is taken before the edit starts,
    // and the row to edit is located afterwards.
    const QStringList before = expected();
    city->SetSortOrder(soAscending);
    name->SetSortOrder(soDescending);
    EXPECT_EQ(shown(), before);

    table.Locate(QStringLiteral("Row"), 0, {});
    table.Edit();
    table.FieldByName(QStringLiteral("City"))->SetAsString(QStringLiteral("AAA first"));
    // Derived from the earlier order instead of a new walk, which would move the cursor off the
    // row in edit. Row 0 leaves its place under York and goes to index 6, right behind the six
    // rows without a city.
    const QStringList editedOrder = [&] {
        QStringList order = before;
        order.removeAll(QStringLiteral("0"));
        order.insert(nullCities, QStringLiteral("0")); // the first after the rows without a city
        return order;
    }();
    // Both spellings sort ahead of Hull, the first real city, so the order must be the same.
    // Clearing and setting the sort again makes the grid sort afresh with the text now in the
    // edit.
    for (const char* edited : {"AAA first", "aaa first"}) {
        table.FieldByName(QStringLiteral("City"))->SetAsString(QString::fromLatin1(edited));
        grid.ClearSorting();
        city->SetSortOrder(soAscending);
        name->SetSortOrder(soDescending);
        EXPECT_EQ(shown(), editedOrder) << edited;
    }
    // Once posted, the table can be walked again, and the order is worked out from the stored
    // values with no special case for row 0.
    table.Post();
    grid.Rebuild();
    EXPECT_EQ(shown(), expected());
}

TEST_F(TGridFixture, FilterRowOperatorsAndDisplayTextHandler)
{
    Define();
    Fill(50);
    Bind();
    struct Case
    {
        const char* column;
        const char* filter;
        int expected;
    };
    // Counts for rows 0 to 49. Seats of 6 or 7 occur twice in each cycle of six, giving 16; 2
    // seats occur 9 times, leaving 41. BRS is every third row, 17 against 33 for LDS. Net under 1
    // holds for rows 0 to 3 only, as row 4 is 1.0001. The star stands for any run of characters,
    // so *HIRE finds the ten ON HIRE rows.
    const Case cases[] = {{"colSeats", ">=6", 16}, {"colSeats", "<>2", 41}, {"colSite", "b*", 17},
                          {"colSite", "lds", 33},  {"colNet", "<1", 4},     {"colStatus", "*HIRE", 10}};
    for (const Case& c : cases) {
        TGridColumn* column = grid.ColumnByName(QString::fromLatin1(c.column));
        column->SetFilterText(QString::fromLatin1(c.filter));
        EXPECT_EQ(grid.FilteredRecordCount(), c.expected) << c.column << " " << c.filter;
        // Filters of different columns apply together, so each case removes its own before the
        // next one sets another.
        column->SetFilterText(QString());
    }
    TGridColumn* site = grid.ColumnByName(QStringLiteral("colSite"));
    // Once a column has this handler, its text replaces the stored code in group captions and in
    // the filter too: Lee finds the 33 rows whose field still says LDS.
    site->OnGetDisplayText = [](TGridColumn*, int, QString& text) {
        text = text == QStringLiteral("LDS") ? QStringLiteral("Leeds") : QStringLiteral("Bristol");
    };
    site->SetGroupIndex(0);
    EXPECT_TRUE(grid.GroupRowText(0).startsWith(QStringLiteral("Site : Bristol")));
    site->SetFilterText(QStringLiteral("Lee"));
    EXPECT_EQ(grid.FilteredRecordCount(), 33);
}

TEST_F(TGridFixture, CheckBoxColumnPostsAtOnceAndCellStyleHook)
{
    Define();
    Fill(4);
    Bind();
    TGridColumn* insured = grid.ColumnByName(QStringLiteral("colInsured"));
    insured->SetKind(gckCheckBox);
    QList<int> styled;
    // The hook gets the colours and the font by reference and changes the cell by writing to them.
    // It captures locals of this test, which must outlive the last paint.
    grid.OnGetCellStyle = [&](const TGridCellInfo& cell, TColor& background, TColor&, QFont&) {
        if (cell.Column == insured) {
            styled.append(cell.Record);
            background = clAqua;
        }
    };
    grid.show();
    // Rows must be in the model before an index is taken and its rectangle measured.
    grid.Rebuild();
    const QModelIndex cell = grid.Model()->index(0, insured->Index());
    EXPECT_EQ(cell.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    const QRect rect = grid.View()->visualRect(cell);
    // Views receive mouse events on their viewport, and visualRect uses the viewport's
    // coordinates, so no mapping is needed. Record 0 starts with 0, and the click writes -1.
    QTest::mouseClick(grid.View()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(table.State(), dsBrowse) << "posted at once";
    table.First();
    EXPECT_EQ(table.FieldByName(QStringLiteral("Insured"))->AsInteger(), -1);
    insured->SetCheckedValue(255);
    // Grabbing renders the grid, so the style hook gets called even if no paint event has come
    // through before.
    grid.grab();
    EXPECT_FALSE(styled.isEmpty());

    insured->SetReadOnly(true);
    QTest::mouseClick(grid.View()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(table.FieldByName(QStringLiteral("Insured"))->AsInteger(), -1);
}

TEST_F(TGridFixture, LookupColumnWritesTheChosenKeyAndNothingWhenLeftAsItWas)
{
    Define();
    Fill(2);
    Bind();
    TkbmMemTable sites;
    sites.FieldDefs().Add(QStringLiteral("Site ID"), ftString, 3);
    sites.FieldDefs().Add(QStringLiteral("Site Name"), ftString, 30);
    sites.Open();
    sites.AppendRecord({QStringLiteral("BRS"), QStringLiteral("Bristol")});
    sites.AppendRecord({QStringLiteral("LDS"), QStringLiteral("Leeds")});
    // Puts the lookup table on its second record, to show further down that filling the drop-down
    // leaves that position alone.
    sites.Last();
    TGridColumn* site = grid.ColumnByName(QStringLiteral("colSite"));
    site->SetLookup(&sites, QStringLiteral("Site ID"), {QStringLiteral("Site ID"), QStringLiteral("Site Name")}, 300);
    int writes = 0;
    // Counts writes to the field itself, which the final value can't show: writing BRS over BRS
    // would look the same.
    table.FieldByName(QStringLiteral("Site"))->OnChange = [&](TField*) { ++writes; };
    grid.show();
    grid.Rebuild();
    const QModelIndex cell = grid.Model()->index(0, site->Index());
    // Opens the cell's editor as a user would and finds it by object name among the view's
    // children; the result is null if no such editor was made, hence the ASSERT after each call.
    auto open = [&] {
        grid.View()->setCurrentIndex(cell);
        grid.View()->edit(cell);
        return grid.View()->findChild<QComboBox*>(QStringLiteral("LookupEditor"));
    };
    QComboBox* combo = open();
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->model()->index(1, 1).data().toString(), QStringLiteral("Leeds"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("BRS")) << "the row's own value";
    EXPECT_EQ(sites.RecNo(), 2) << "the list's own position is kept";
    // Leaving the drop-down as it was writes nothing, so no change handler reruns.
    emit combo->activated(combo->currentIndex());
    QCoreApplication::processEvents();
    EXPECT_EQ(writes, 0);
    // processEvents doesn't carry out deferred deletions, so they are sent explicitly. Otherwise
    // the next open could find the old combo, still a child of the view under the same name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed editor goes
    combo = open();
    ASSERT_TRUE(combo);
    combo->setCurrentIndex(1);
    // setCurrentIndex doesn't emit activated, which is kept for a choice made by the user, so the
    // test sends it to stand for that choice.
    emit combo->activated(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(table.State(), dsBrowse) << "posted at once";
    table.First();
    EXPECT_EQ(table.FieldByName(QStringLiteral("Site"))->AsString(), QStringLiteral("LDS"));
}

TEST_F(TGridFixture, MultiSelectLeavesGroupRowsOut)
{
    Define();
    Fill(10);
    Bind();
    grid.SetMultiSelect(true);
    grid.ColumnByName(QStringLiteral("colSite"))->SetGroupIndex(0);
    grid.FullExpand();
    QSignalSpy changed(&grid, &TDataGrid::SelectionChanged);
    grid.SelectAll();
    EXPECT_EQ(grid.SelectedRecords().size(), 10);
    // All twelve display rows are selected, the ten records and the two group rows, but
    // SelectedRecords lists only the records.
    EXPECT_EQ(grid.SelectedRowCount(), 12);
    // Takes record numbers, not display rows, and replaces the previous selection: records 0 and 3
    // are the first two bookings under BRS, at display rows 1 and 2.
    grid.SelectRecords({0, 3});
    EXPECT_EQ(grid.SelectedRecords(), (QList<int>{0, 3}));
    EXPECT_GE(changed.count(), 2);
}

// Totals switched on and off over a list the user has chosen rows in: the sums follow, the
// chosen rows stay chosen (a window's commands hang on them).
TEST_F(TGridFixture, SummariesComeAndGoWithoutLosingTheSelection)
{
    Define();
    Fill(10);
    Bind();
    grid.SetMultiSelect(true);
    grid.SetFocusedRecord(5);
    grid.SelectRecords({2, 5});
    QCoreApplication::processEvents();
    ASSERT_EQ(grid.SelectedRecords(), (QList<int>{2, 5}));
    QSignalSpy changed(&grid, &TDataGrid::SelectionChanged);
    Currency all;
    // The ten amounts add up to 112510 raw, or 11.2510.
    for (int i = 0; i < 10; ++i)
        all += NetOf(i);
    // The second pass runs on the grid as the first one left it, with its summaries cleared and
    // its footer hidden.
    for (const bool grouped : {false, true}) {
        if (grouped) {
            grid.ColumnByName(QStringLiteral("colSite"))->SetGroupIndex(0);
            grid.FullExpand();
            // Grouping rebuilds the rows, so the selection is made again and the signals it caused
            // are cleared. The count checked at the end of the pass then covers only the summaries
            // and the footer.
            grid.SelectRecords({2, 5});
            QCoreApplication::processEvents();
            changed.clear();
        }
        grid.AddFooterSummary(QStringLiteral("colNet"), QStringLiteral("Net"), skSum);
        grid.AddGroupSummary(QStringLiteral("Net"), skSum);
        grid.SetFooterVisible(true);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.SelectedRecords(), (QList<int>{2, 5})) << (grouped ? "grouped" : "plain");
        EXPECT_EQ(grid.FocusedRecord(), 5);
        EXPECT_EQ(grid.FooterValue(0).value<Currency>(), all);
        if (grouped)
            EXPECT_TRUE(grid.GroupSummaryValue(0, 0).isValid()) << "the group rows show their sums";
        // Clears footer and group summaries alike, so the index 0 used above is right again in the
        // next pass.
        grid.ClearSummaries();
        grid.SetFooterVisible(false);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.SelectedRecords(), (QList<int>{2, 5}));
        EXPECT_TRUE(grid.FooterSummaries().isEmpty());
        EXPECT_EQ(changed.count(), 0) << "nothing told the window its selection changed";
    }
}

// A column off to the right is brought into view, and one to the left again, each whole.
TEST_F(TGridFixture, ScrollToColumnBringsAColumnIntoView)
{
    Define();
    Fill(5);
    Bind();
    // Seven columns of 250 pixels make 1750, well over the grid's 900, so there is something to
    // scroll.
    for (TGridColumn* column : grid.VisibleColumns())
        column->SetWidth(250);
    grid.show();
    QCoreApplication::processEvents();
    const QHeaderView* header = grid.View()->horizontalHeader();
    const int shown = grid.View()->viewport()->width();
    // True only when the whole column is visible, with both its left and its right edge inside the
    // viewport; a column cut off at either side doesn't count.
    const auto inView = [&](const char* AName) {
        const int at = grid.ColumnByName(QString::fromLatin1(AName))->Index();
        return header->sectionViewportPosition(at) >= 0
               && header->sectionViewportPosition(at) + header->sectionSize(at) <= shown;
    };
    ASSERT_FALSE(inView("colInsured")) << "the fixture's last column starts out of view";
    grid.ScrollToColumn(grid.ColumnByName(QStringLiteral("colInsured")));
    EXPECT_TRUE(inView("colInsured"));
    EXPECT_FALSE(inView("colBookingNo"));
    grid.ScrollToColumn(grid.ColumnByName(QStringLiteral("colBookingNo")));
    EXPECT_TRUE(inView("colBookingNo"));
    EXPECT_EQ(grid.View()->horizontalScrollBar()->value(), 0);
    // A column in view stays where it is.
    grid.ScrollToColumn(grid.ColumnByName(QStringLiteral("colStatus")));
    EXPECT_EQ(grid.View()->horizontalScrollBar()->value(), 0);
}

// Totals longer than their narrow columns run on over the neighbours that show none, each whole:
// the first leftwards, the second, hemmed in by the first, rightwards from its own column.
TEST_F(TGridFixture, FooterTextsRunOnOverEmptyNeighbours)
{
    Define();
    Fill(5);
    Bind();
    // At 45 pixels no column can hold its total. Net and Seats are neighbours, so neither text can
    // run over the other's cell: Net has Site and Status free on its left, Seats has Due on its
    // right.
    for (TGridColumn* column : grid.VisibleColumns())
        column->SetWidth(45);
    grid.AddFooterSummary(QStringLiteral("colNet"), QStringLiteral("Net"), skSum, QStringLiteral("Net Total = £,0.00"));
    grid.AddFooterSummary(QStringLiteral("colSeats"), QStringLiteral("Seats"), skSum,
                          QStringLiteral("Seats Total = 0"));
    grid.SetFooterVisible(true);
    grid.show();
    QCoreApplication::processEvents();
    auto* footer = grid.findChild<TGridFooter*>();
    ASSERT_NE(footer, nullptr);
    const QList<TGridFooter::TCellText> cells = footer->CellTexts();
    ASSERT_EQ(cells.size(), 2);
    const QHeaderView* header = grid.View()->horizontalHeader();
    // Footer rectangles are relative to the footer and section positions to the view's viewport.
    // This offset, taken through the grid as common parent, turns the second into the first.
    const int origin = grid.View()->viewport()->mapTo(&grid, QPoint(0, 0)).x() - footer->x();
    for (int i = 0; i < 2; ++i) {
        TGridColumn* column = grid.ColumnByName(QString::fromLatin1(i == 0 ? "colNet" : "colSeats"));
        EXPECT_EQ(cells[i].Text, grid.FooterText(column)) << "shown whole, not cut short";
        EXPECT_GT(cells[i].Rect.width(), header->sectionSize(column->Index()));
        const int start = origin + header->sectionViewportPosition(column->Index());
        if (i == 0)
            EXPECT_LT(cells[i].Rect.left(), start) << "the net total runs on leftwards, over Site and Status";
        else
            EXPECT_GE(cells[i].Rect.left(), start) << "the seats total runs on rightwards from its own column";
    }
    EXPECT_LE(cells[0].Rect.right(), cells[1].Rect.left()) << "the two do not overlap";
}

TEST_F(TGridFixture, LayoutSavedAndRestored)
{
    Define();
    Fill(20);
    Bind();
    TGridColumn* status = grid.ColumnByName(QStringLiteral("colStatus"));
    status->SetGroupIndex(0);
    grid.ColumnByName(QStringLiteral("colNet"))->SetWidth(133);
    grid.ColumnByName(QStringLiteral("colSeats"))->SetVisible(false);
    grid.ColumnByName(QStringLiteral("colDue"))->SetSortOrder(soDescending);
    grid.ColumnByName(QStringLiteral("colSite"))->SetFilterText(QStringLiteral("LDS"));
    grid.ColumnByName(QStringLiteral("colNet"))->SetVisualIndex(0);
    // The format ends in a blank, which a layout file that trims its texts would lose.
    grid.AddFooterSummary(QStringLiteral("colNet"), QStringLiteral("Net"), skSum, QStringLiteral("Net Total:Sum= 0 "));
    grid.SetFooterVisible(true);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("gl_dailydiary.dgd"));
    grid.SaveLayout(file);

    // A second grid starts with only two of the seven columns, so loading has to fill in existing
    // columns as well as create missing ones. It shares the source, which makes the row counts of
    // the two grids comparable.
    TDataGrid restored;
    restored.SetDataSource(&source);
    restored.AddColumn(QStringLiteral("Net"));
    restored.AddColumn(QStringLiteral("Seats"));
    restored.LoadLayout(file);
    ASSERT_EQ(restored.ColumnCount(), grid.ColumnCount()) << "columns of the layout are made as needed";
    // Columns are paired by name, as the restored grid may hold them in another internal order;
    // the order the user sees is compared through VisualIndex.
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        const TGridColumn* a = grid.Column(i);
        const TGridColumn* b = restored.ColumnByName(a->Name());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->VisualIndex(), a->VisualIndex()) << a->Name().toStdString();
        EXPECT_EQ(b->Visible(), a->Visible());
        EXPECT_EQ(b->SortOrder(), a->SortOrder());
        EXPECT_EQ(b->GroupIndex(), a->GroupIndex());
        EXPECT_EQ(b->FilterText(), a->FilterText());
        EXPECT_EQ(b->FieldName(), a->FieldName());
    }
    EXPECT_EQ(restored.ColumnByName(QStringLiteral("colNet"))->Width(), 133);
    ASSERT_EQ(restored.FooterSummaries().size(), 1);
    EXPECT_EQ(restored.FooterSummaries()[0].Format, QStringLiteral("Net Total:Sum= 0 ")) << "blanks kept";
    EXPECT_TRUE(restored.FooterVisible());
    // The restored filter must also take effect, not just be stored: 13 of the 20 rows have LDS.
    EXPECT_EQ(restored.FilteredRecordCount(), grid.FilteredRecordCount());
    EXPECT_EQ(restored.DisplayRowCount(), grid.DisplayRowCount());
}

TEST_F(TGridFixture, ExportsReadBack)
{
    Define();
    Fill(6);
    table.First();
    table.Edit();
    // Holds a quote, a comma and a pound sign, the first two for CSV quoting and the last for the
    // code page; the same text later checks the HTML escaping.
    table.FieldByName(QStringLiteral("Status"))->SetAsString(QStringLiteral("Say \"hi\", £5"));
    table.Post();
    Bind();
    for (const char* hidden : {"colSite", "colSeats", "colDue"})
        grid.ColumnByName(QString::fromLatin1(hidden))->SetVisible(false);
    grid.ColumnByName(QStringLiteral("colInsured"))->SetKind(gckCheckBox);
    grid.AddFooterSummary(QStringLiteral("colNet"), QStringLiteral("Net"), skSum);
    grid.ColumnByName(QStringLiteral("colBookingNo"))->SetFilterText(QStringLiteral("<=4"));
    QTemporaryDir dir;

    const QString csv = dir.filePath(QStringLiteral("grid.csv"));
    grid.ExportToCsv(csv, false, u',', TCsvEncoding::CodePage1252);
    QFile csvFile(csv);
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    const QByteArray csvText = csvFile.readAll();
    const QList<QByteArray> lines = csvText.split('\n');
    // Splitting after the last line break leaves an empty sixth piece. The footer sum isn't
    // written to the CSV, or there would be one more.
    ASSERT_EQ(lines.size(), 6); // header, four rows, the end
    EXPECT_EQ(lines[0], QByteArray("Booking No,Status,Net,Insured\r"));
    // The literal is cut after \xA3 because a hex escape takes in every hex digit that follows, so
    // the 5 or the 0 would become part of it. Quotes inside a field are doubled, and the first
    // row's 0.0001 appears as £0.00, the text the grid shows.
    EXPECT_EQ(lines[1], QByteArray("1,\"Say \"\"hi\"\", \xA3"
                                   "5\",\xA3"
                                   "0.00,False\r"))
        << "quoted, code page 1252";
    EXPECT_EQ(lines[2], QByteArray("2,ON HIRE,\xA3"
                                   "0.25,True\r"));

    grid.ExportToCsv(csv, true);
    csvFile.close();
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    // A header and all six rows make seven line breaks, where the filtered export had five.
    EXPECT_EQ(csvFile.readAll().count('\n'), 7) << "all rows ignore the filter row";
    EXPECT_EQ(grid.FilteredRecordCount(), 4) << "the grid keeps its filter";

    grid.ColumnByName(QStringLiteral("colStatus"))->SetGroupIndex(0);
    const QString html = dir.filePath(QStringLiteral("grid.html"));
    grid.ExportToHtml(html);
    QFile htmlFile(html);
    ASSERT_TRUE(htmlFile.open(QIODevice::ReadOnly));
    const QString htmlText = QString::fromUtf8(htmlFile.readAll());
    EXPECT_TRUE(htmlText.contains(QStringLiteral("<th>Booking No</th><th>Net</th><th>Insured</th>"))
                || htmlText.contains(QStringLiteral("<th>Booking No</th><th>Status</th>")));
    // The four rows that pass the filter each have a different status, so there are four groups of
    // one.
    EXPECT_EQ(htmlText.count(QStringLiteral("<tr class=\"group\">")), 4) << "groups written expanded";
    EXPECT_TRUE(htmlText.contains(QStringLiteral("Say &quot;hi&quot;, £5")));
    EXPECT_TRUE(htmlText.contains(QStringLiteral("<tfoot>")));

    const QString xlsx = dir.filePath(QStringLiteral("grid.xlsx"));
    grid.ExportToXlsx(xlsx);
    const QByteArray sheet = ReadZipEntry(xlsx, "xl/worksheets/sheet1.xml");
    const QByteArray strings = ReadZipEntry(xlsx, "xl/sharedStrings.xml");
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_TRUE(strings.contains("Booking No"));
    EXPECT_TRUE(strings.contains("Status : ON HIRE"));
    // The second row's amount in full; the CSV above had it rounded to £0.25.
    EXPECT_TRUE(sheet.contains("<v>0.2501</v>")) << "money as a number";
    EXPECT_TRUE(sheet.contains("t=\"b\"")) << "check boxes as Booleans";
}

// The grid's CSV as a spreadsheet import reads it (Python's csv module): every script's
// names whole, texts that would run as formulas guarded, numbers as they are shown.
TEST(GridExportTest, CsvReadsBackWithEveryScriptAndNoFormulas)
{
    // The check depends on a Python installation, so a machine without it skips the test and
    // doesn't report a failure.
    const QString missing = MissingPythonModules({QStringLiteral("csv")});
    if (!missing.isEmpty())
        GTEST_SKIP() << qPrintable(missing);
    const QStringList names = {QStringLiteral("Łódź Wypożyczalnia"),
                               QStringLiteral("Αθήνα"),
                               QStringLiteral("東京レンタカー"),
                               QStringLiteral("🚗 Zoë"),
                               QStringLiteral("=HYPERLINK(\"http://evil.example\")"),
                               QStringLiteral("+44 1632"),
                               QStringLiteral("-minus"),
                               QStringLiteral("@SUM(A1)"),
                               QStringLiteral("\tTab")};
    TkbmMemTable table;
    table.FieldDefs().Add(QStringLiteral("Name"), ftString, 60);
    table.FieldDefs().Add(QStringLiteral("Change"), ftInteger);
    table.Open();
    for (const QString& n : names)
        table.AppendRecord({n, -5});
    table.First();
    TDataSource source;
    source.SetDataSet(&table);
    TDataGrid grid;
    grid.SetDataSource(&source);
    grid.CreateAllColumns();
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("names.csv"));
    grid.ExportToCsv(csv);

    // The encoding utf-8-sig swallows a byte order mark, which would otherwise stick to the first
    // caption. The empty newline setting leaves line ends to the csv module. The rows come back as
    // JSON, so every script survives the trip through standard output.
    const TExternalRun run = RunPython(QStringLiteral("import csv, json, sys\n"
                                                      "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                                                      "    print(json.dumps(list(csv.reader(f))))\n"),
                                       {csv});
    ASSERT_EQ(run.ExitCode, 0) << run.Output.constData();
    const QJsonArray rows = QJsonDocument::fromJson(run.Output).array();
    ASSERT_EQ(rows.size(), names.size() + 1) << run.Output.constData();
    for (int i = 0; i < names.size(); ++i) {
        const QJsonArray row = rows[i + 1].toArray();
        // The first four names are ordinary text; from index 4 on they start with =, +, -, @ or a
        // tab and must come back with an apostrophe in front. The Change column also starts with a
        // minus but is a number, so it stays as it is.
        const bool formula = i >= 4;
        EXPECT_EQ(row[0].toString(), (formula ? QStringLiteral("'") : QString()) + names[i]) << i;
        EXPECT_EQ(row[1].toString(), QStringLiteral("-5")) << "a number column is not guarded";
    }
}

// The xlsx as openpyxl reads it: a memo over a cell's limit cut to it, dates of early 1900 on
// their own day, the footer total a number in the column's format, no formula cells.
TEST(GridExportTest, XlsxHoldsLongTextEarlyDatesAndANumericFooter)
{
    const QString missing = MissingPythonModules({QStringLiteral("openpyxl")});
    if (!missing.isEmpty())
        GTEST_SKIP() << qPrintable(missing);
    TkbmMemTable table;
    table.FieldDefs().Add(QStringLiteral("Name"), ftString, 60);
    table.FieldDefs().Add(QStringLiteral("Memo"), ftMemo);
    table.FieldDefs().Add(QStringLiteral("Due"), ftDate);
    table.FieldDefs().Add(QStringLiteral("Net"), ftCurrency);
    table.Open();
    const QString longMemo = QString(40000, u'x');
    // In a spreadsheet's 1900 calendar number 60 stands for a 29 February that never existed, so
    // days before 1 March 1900 are numbered one lower than in a plain day count. The dates lie on
    // both sides of that gap, with a recent one for comparison.
    const struct
    {
        const char* Day;
        int Y, M, D;
    } days[] = {
        {"1900-01-01", 1900, 1, 1},
        {"1900-02-28", 1900, 2, 28},
        {"1900-03-01", 1900, 3, 1},
        {"2026-12-17", 2026, 12, 17},
    };
    int row = 0;
    // Only the first row gets the mixed scripts and the 40000-character memo; the other rows carry
    // a text that looks like a formula.
    for (const auto& d : days) {
        table.AppendRecord({row == 0 ? QStringLiteral("Łódź 東京 🚗") : QStringLiteral("=1+1"),
                            row == 0 ? longMemo : QStringLiteral("short"),
                            QVariant::fromValue(EncodeDate(d.Y, d.M, d.D)),
                            QVariant::fromValue(Currency::FromRaw(12345 + row))});
        ++row;
    }
    table.First();
    TDataSource source;
    source.SetDataSet(&table);
    TDataGrid grid;
    grid.SetDataSource(&source);
    grid.CreateAllColumns();
    grid.AddFooterSummary(QStringLiteral("colNet"), QStringLiteral("Net"), skSum);
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("grid.xlsx"));
    grid.ExportToXlsx(xlsx);

    // Each cell comes back as value, data type and number format, in that order, which the indexes
    // 0, 1 and 2 below refer to. Reading starts at row 2 to pass over the captions, and dates are
    // turned into ISO text because JSON has no date type.
    const TExternalRun run = RunPython(
        QStringLiteral(
            "import json, sys, datetime, openpyxl\n"
            "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
            "out = []\n"
            "for r in ws.iter_rows(min_row=2):\n"
            "    out.append([[c.value.date().isoformat() if isinstance(c.value, datetime.datetime) else c.value,\n"
            "                 c.data_type, c.number_format] for c in r])\n"
            "print(json.dumps(out))\n"),
        {xlsx});
    ASSERT_EQ(run.ExitCode, 0) << run.Output.constData();
    const QJsonArray rows = QJsonDocument::fromJson(run.Output).array();
    // Four records and the footer row.
    ASSERT_EQ(rows.size(), 5) << run.Output.constData();
    for (int i = 0; i < 5; ++i)
        for (const QJsonValue& cell : rows[i].toArray())
            EXPECT_NE(cell.toArray()[1].toString(), QStringLiteral("f")) << "no formula cells";
    const QJsonArray first = rows[0].toArray();
    EXPECT_EQ(first[0].toArray()[0].toString(), QStringLiteral("Łódź 東京 🚗"));
    // A spreadsheet cell holds at most 32767 characters, so 7233 of the 40000 are dropped.
    EXPECT_EQ(first[1].toArray()[0].toString(), longMemo.left(32767)) << "cut to the cell's limit, not empty";
    EXPECT_EQ(rows[1].toArray()[0].toArray()[0].toString(), QStringLiteral("=1+1")) << "text, not a formula";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rows[i].toArray()[2].toArray()[0].toString(), QString::fromLatin1(days[i].Day));
    const QJsonArray total = rows[4].toArray()[3].toArray();
    EXPECT_EQ(total[1].toString(), QStringLiteral("n")) << "the footer total is a number";
    // 12345 + 12346 + 12347 + 12348 is 49386 raw. A footer written as text or from rounded amounts
    // would not give this number.
    EXPECT_DOUBLE_EQ(total[0].toDouble(), 4.9386);
    EXPECT_EQ(total[2].toString(), QStringLiteral("#,##0.00"));
}

TEST_F(TGridFixture, DraggingACaptionOntoTheGroupByBoxGroupsByThatColumn)
{
    Define();
    Fill(20);
    Bind();
    grid.SetGroupByBoxVisible(true);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    TGridHeader* header = grid.Header();
    auto* box = grid.findChild<TGridGroupByBox*>();
    ASSERT_NE(box, nullptr);
    // Captions lie below the bands, so this is the vertical middle of the caption row.
    const int y = header->BandHeight() + header->CaptionHeight() / 2;
    // Positions are worked out at each call, since a drag may have moved or resized sections in
    // the meantime.
    auto caption = [&](const char* name) {
        const int logical = grid.ColumnByName(QString::fromLatin1(name))->Index();
        return QPoint(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2, y);
    };
    // The header gets all mouse events of a drag, even while the pointer is over the box, so the
    // box's centre is expressed in the header's own coordinates by way of the grid.
    const auto toHeader = [&](const QPoint& p) { return header->viewport()->mapFrom(&grid, box->mapTo(&grid, p)); };
    const QPoint overBox = toHeader(box->rect().center());
    // Presses, moves in four steps and releases, as a drag starts only once the pointer has
    // travelled some way with the button down. The drop hint must be on just before the release
    // if, and only if, the target is the box, and off afterwards.
    auto drag = [&](const QPoint& from, const QPoint& to) {
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(header->viewport(), from + (to - from) * step / 4);
        EXPECT_EQ(box->DropHint(), to == overBox);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
        EXPECT_FALSE(box->DropHint());
    };

    drag(caption("colStatus"), overBox);
    ASSERT_EQ(grid.GroupColumns().size(), 1);
    EXPECT_EQ(grid.GroupColumns()[0]->FieldName(), QStringLiteral("Status"));
    EXPECT_EQ(header->visualIndex(grid.ColumnByName(QStringLiteral("colStatus"))->Index()),
              grid.ColumnByName(QStringLiteral("colStatus"))->Index())
        << "the column stays where it was in the header";

    drag(caption("colSite"), overBox);
    ASSERT_EQ(grid.GroupColumns().size(), 2) << "a second caption groups within the first";
    EXPECT_EQ(grid.GroupColumns()[1]->FieldName(), QStringLiteral("Site"));
    drag(caption("colStatus"), overBox);
    EXPECT_EQ(grid.GroupColumns().size(), 2) << "a grouped column is not grouped twice";

    // Dragged along the header instead, the caption moves and nothing is grouped.
    const int net = grid.ColumnByName(QStringLiteral("colNet"))->Index();
    drag(caption("colNet"), caption("colBookingNo"));
    EXPECT_EQ(grid.GroupColumns().size(), 2);
    // Until this drag Net stood at its original place, where visual and logical index are equal,
    // so a difference proves that it moved.
    EXPECT_NE(header->visualIndex(net), net);
}

} // namespace
