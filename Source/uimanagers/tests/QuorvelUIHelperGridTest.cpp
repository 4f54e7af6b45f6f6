/*
 * Checks the grid helpers: making and finding columns, footer summaries, and export to a workbook
 * and to CSV. The fixture binds a memory table to a grid through a data source and takes over the
 * dialog presenter, so an announced export path can be read by the test. Tests add columns, then
 * any rows, export, and read the file back by another route: the workbook through zip and regular
 * expressions, the CSV through the dataset's reader or as raw bytes. Successful exports leave real
 * files, so each is paired with a guard that removes it.
 */
#include "Source/uimanagers/uQuorvelUIHelper.h"

#include "Common/qmUtils.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Dialogs.h"
#include "vcl/Currency.h"
#include "vcl/ScopeExit.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <unzip.h>

namespace {

// Members are built in the order declared and destroyed in reverse. The scope must therefore stay
// after the presenter it refers to, and the grid after the source and table it reads.
struct TGridRoutines : ::testing::Test
{
    TkbmMemTable table;
    TDataSource source;
    TDataGrid grid;
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope{presenter};

    TGridRoutines()
    {
        table.FieldDefs().Add(QStringLiteral("Client No"), ftInteger);
        table.FieldDefs().Add(QStringLiteral("Name"), ftString, 60);
        table.FieldDefs().Add(QStringLiteral("Balance"), ftCurrency);
        table.FieldDefs().Add(QStringLiteral("On Stop"), ftInteger);
        table.Open();
        source.SetDataSet(&table);
        grid.SetDataSource(&source);
    }

    // Currency keeps four decimals in its raw integer, so pence are multiplied by 100: 1050 pence
    // become raw 105000, which is 10.50. The flag is stored as -1 or 0, the two values the check
    // box column knows.
    void Append(int no, const QString& name, qint64 pence, bool onStop)
    {
        table.AppendRecord({no, name, QVariant::fromValue(Currency::FromRaw(pence * 100)), onStop ? -1 : 0});
    }

    void AddColumns()
    {
        // The four last arguments are visible, filtering, sort and width. Sort 1 gives ascending
        // and 2 descending, so every test using these columns sees its rows ordered by client
        // number.
        TQuorvelUIHelper::AddGridColumn(&grid, QStringLiteral("Client No"), QStringLiteral("Client No"), QString(),
                                        true, true, 1, 0);
        TQuorvelUIHelper::AddGridColumn(&grid, QStringLiteral("Name"), QStringLiteral("Name"),
                                        QStringLiteral("TcxTextEditProperties"), true, true, 0, 0);
        TQuorvelUIHelper::AddGridColumn(&grid, QStringLiteral("Balance"), QStringLiteral("Balance"),
                                        QStringLiteral("TcxCurrencyEditProperties"), true, true, 0, 0);
        TQuorvelUIHelper::AddGridColumn(&grid, QStringLiteral("On Stop"), QStringLiteral("On Stop"),
                                        QStringLiteral("TcxCheckBoxProperties"), true, false, 0, 0);
    }

    // The path the export reported, with the file removed at the end of the test.
    QString ExportedPath()
    {
        // EXPECT records the missing message but does not stop, so the early return keeps last()
        // from running on an empty list. A fatal ASSERT cannot be used in a function that returns
        // a value.
        EXPECT_FALSE(presenter.Messages.isEmpty());
        if (presenter.Messages.isEmpty())
            return QString();
        const QString text = presenter.Messages.last().Text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Exported to "))) << text.toStdString();
        return text.mid(QStringLiteral("Exported to ").size());
    }
};

// Gives the unpacked bytes of one entry. An archive that does not open or an entry that is not
// found gives an empty array, which then shows up as missing cells in the comparison.
QByteArray ReadZipEntry(const QString& zipPath, const char* entry)
{
    QByteArray result;
    unzFile zip = unzOpen(QFile::encodeName(zipPath).constData());
    if (!zip)
        return result;
    if (unzLocateFile(zip, entry, 0) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[8192];
        int n;
        // A return of 0 means the end of the entry and a negative one an error; both end the loop,
        // and what was read before is kept.
        while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            result.append(buffer, n);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return result;
}

// The shared strings of a workbook, in their index order.
QStringList SharedStrings(const QByteArray& xml)
{
    QStringList result;
    // The lazy group stops at the first closing tag, and the dot must match line breaks because a
    // text may hold them. Only items with a single plain text run are matched.
    static const QRegularExpression item(QStringLiteral("<si><t[^>]*>(.*?)</t></si>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    for (auto it = item.globalMatch(QString::fromUtf8(xml)); it.hasNext();) {
        QString text = it.next().captured(1);
        text.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        // The ampersand has to be decoded last. Done first, a stored &amp;lt; would become &lt;
        // and then <, although the cell's text was &lt;.
        text.replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        result << text;
    }
    return result;
}

// Each cell of the sheet as its reference and its shown value (shared strings resolved).
QMap<QString, QString> SheetCells(const QByteArray& sheet, const QStringList& strings)
{
    QMap<QString, QString> cells;
    // Captures the reference, the other attributes and the value, and skips a formula if there is
    // one. Cells without a value element are not matched and so are absent from the map.
    static const QRegularExpression cell(
        QStringLiteral("<c r=\"([A-Z]+[0-9]+)\"([^>]*)>(?:<f>[^<]*</f>)?<v>([^<]*)</v></c>"));
    for (auto it = cell.globalMatch(QString::fromUtf8(sheet)); it.hasNext();) {
        const auto m = it.next();
        // With t="s" the value is an index into the shared strings, otherwise the value itself. An
        // index out of range gives an empty string.
        const bool shared = m.captured(2).contains(QStringLiteral("t=\"s\""));
        cells[m.captured(1)] = shared ? strings.value(m.captured(3).toInt()) : m.captured(3);
    }
    return cells;
}

// Covers name derivation, the properties asked for, lookups that find nothing, and refusals that
// must leave the column count alone.
TEST_F(TGridRoutines, ColumnsAreMadeNamedAndLookedUp)
{
    EXPECT_EQ(TQuorvelUIHelper::ColumnNameForField(QStringLiteral("Client No")), QStringLiteral("colClientNo"));
    AddColumns();
    ASSERT_EQ(grid.ColumnCount(), 4);

    struct TCase
    {
        const char* Name;
        int Index;
        TGridSortOrder Sort;
        bool Filtering;
        TGridColumnKind Kind;
    };
    // Text, currency and unnamed properties all end up as the text kind; only the check box
    // properties change it.
    const TCase cases[] = {
        {"colClientNo", 0, soAscending, true, gckText},
        {"colName", 1, soNone, true, gckText},
        {"colBalance", 2, soNone, true, gckText},
        {"colOnStop", 3, soNone, false, gckCheckBox},
    };
    for (const TCase& c : cases) {
        const QString name = QString::fromLatin1(c.Name);
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TQuorvelUIHelper::GetColumnIndex(&grid, name), c.Index);
        const TGridColumn* column = grid.ColumnByName(name);
        // Fatal, because the lines below dereference the pointer.
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->SortOrder(), c.Sort);
        EXPECT_EQ(column->Filtering(), c.Filtering);
        EXPECT_EQ(column->Kind(), c.Kind);
    }
    const TGridColumn* onStop = TQuorvelUIHelper::GetColumnForField(&grid, QStringLiteral("On Stop"));
    ASSERT_NE(onStop, nullptr);
    // AddColumns asked for none of this: the check box properties alone bring read-only and the -1
    // and 0 values that Append stores.
    EXPECT_TRUE(onStop->ReadOnly());
    EXPECT_EQ(onStop->CheckedValue(), QVariant(-1));
    EXPECT_EQ(onStop->UncheckedValue(), QVariant(0));
    EXPECT_EQ(TQuorvelUIHelper::GetColumnIndex(&grid, QStringLiteral("colNothing")), -1);
    EXPECT_EQ(TQuorvelUIHelper::GetColumnForField(&grid, QStringLiteral("Nothing")), nullptr);

    // An explicit last argument replaces the derived name, which allows a second column on the
    // field Name.
    TGridColumn* named = TQuorvelUIHelper::AddGridColumn(&grid, QStringLiteral("Descending"), QStringLiteral("Name"),
                                                         QString(), true, true, 2, 140, QStringLiteral("colName2"));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->Name(), QStringLiteral("colName2"));
    EXPECT_EQ(named->Caption(), QStringLiteral("Descending"));
    EXPECT_EQ(named->SortOrder(), soDescending);
    EXPECT_EQ(named->Width(), 140);
    const TGridColumn* hidden =
        TQuorvelUIHelper::AddGridColumn(&grid, QStringLiteral("Hidden"), QStringLiteral("Name"), QString(), false, true,
                                        0, 0, QStringLiteral("colHidden"));
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->Visible());

    // Columns that cannot be made leave nothing behind.
    const int before = grid.ColumnCount();
    // An unknown properties class is refused even though the field and the column name are usable.
    EXPECT_EQ(
        TQuorvelUIHelper::AddGridColumn(&grid, QStringLiteral("X"), QStringLiteral("Name"),
                                        QStringLiteral("TNoSuchProperties"), true, true, 0, 0, QStringLiteral("colX")),
        nullptr);
    EXPECT_EQ(TQuorvelUIHelper::AddGridColumn(&grid, QStringLiteral("X"), QString(), QString(), true, true, 0, 0),
              nullptr);
    // Without an explicit name the name comes from the field, not the caption, so this asks for
    // colName again.
    EXPECT_EQ(TQuorvelUIHelper::AddGridColumn(&grid, QStringLiteral("X"), QStringLiteral("Name"), QString(), true, true,
                                              0, 0),
              nullptr)
        << "colName is taken";
    EXPECT_EQ(grid.ColumnCount(), before);
}

TEST_F(TGridRoutines, FooterSummaryOfANamedColumn)
{
    AddColumns();
    Append(1, QStringLiteral("Ann"), 1050, false);
    Append(2, QStringLiteral("Bob"), 250, true);
    // The column is given by name but the summary is kept by field. The sum is 1050 + 250 = 1300
    // pence, shown as 13.00.
    TQuorvelUIHelper::SetColumnFooterSummary(&grid, QStringLiteral("colBalance"), skSum, QStringLiteral("0.00"));
    ASSERT_EQ(grid.FooterSummaries().size(), 1);
    EXPECT_EQ(grid.FooterSummaries()[0].FieldName, QStringLiteral("Balance"));
    EXPECT_EQ(grid.FooterText(grid.ColumnByName(QStringLiteral("colBalance"))), QStringLiteral("13.00"));

    // A second call replaces the sum with the maximum, 10.50, instead of adding another summary.
    TQuorvelUIHelper::SetColumnFooterSummary(&grid, QStringLiteral("colBalance"), skMax, QStringLiteral("0.00"));
    ASSERT_EQ(grid.FooterSummaries().size(), 1) << "a column keeps one footer summary";
    EXPECT_EQ(grid.FooterText(grid.ColumnByName(QStringLiteral("colBalance"))), QStringLiteral("10.50"));

    TQuorvelUIHelper::SetColumnFooterSummary(&grid, QStringLiteral("colNothing"), skCount, QString());
    EXPECT_EQ(grid.FooterSummaries().size(), 1) << "an unknown column changes nothing";
}

TEST_F(TGridRoutines, SpreadsheetExportReadsBackWithTheSameCells)
{
    AddColumns();
    // Appended as 2, 1, 3 so that the sorted order differs from the stored one, with characters
    // that need escaping in XML and a negative amount below one unit.
    Append(2, QStringLiteral("Bob & <Sons>"), 250, true);
    Append(1, QStringLiteral("Ann \"A\", Ltd"), 1050, false);
    Append(3, QStringLiteral("Cy"), -75, false);
    const QString path = TQuorvelUIHelper::ExportGridToExcel(&grid, QStringLiteral("GridRoutinesXlsx"), false, false);
    // Set up right after the export, so the file goes even when a later check ends the test.
    const auto removeFile = ScopeExit([&] { QFile::remove(path); });
    // The path returned and the path announced to the user must be the same.
    EXPECT_EQ(ExportedPath(), path);
    EXPECT_TRUE(path.startsWith(TQuorvelUIHelper::ExportFolder())) << "written to the user's export folder";
    EXPECT_FALSE(path.startsWith(GetApplicationPath())) << "not into the program folder";
    EXPECT_TRUE(QFileInfo(path).isFile());
    // The given base name is followed by a date of eight digits and a time of six.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/GridRoutinesXlsx_\\d{8}_\\d{6}\\.xlsx$")).match(path).hasMatch())
        << path.toStdString();

    // The sheet alone is not enough: text cells hold only indexes into the second entry.
    const QMap<QString, QString> cells = SheetCells(ReadZipEntry(path, "xl/worksheets/sheet1.xml"),
                                                    SharedStrings(ReadZipEntry(path, "xl/sharedStrings.xml")));
    // Header, then the rows in the grid's order (sorted by client number).
    const QMap<QString, QString> expected{
        {"A1", "Client No"}, {"B1", "Name"},
        {"C1", "Balance"},   {"D1", "On Stop"},
        {"A2", "1"},         {"B2", "Ann \"A\", Ltd"},
        {"C2", "10.5"},      {"D2", "0"},
        {"A3", "2"},         {"B3", "Bob & <Sons>"},
        {"C3", "2.5"},       {"D3", "1"},
        {"A4", "3"},         {"B4", "Cy"},
        {"C4", "-0.75"},     {"D4", "0"},
    };
    // Comparing whole maps also catches a surplus cell, not just a wrong or missing one.
    EXPECT_EQ(cells, expected);
}

TEST_F(TGridRoutines, CsvExportParsesBackIncludingQuotesCommasAndLineBreaks)
{
    AddColumns();
    // One name for each quoting case: none needed, a separator, doubled quotes, a line break
    // inside a field, and an empty field.
    const QStringList names{QStringLiteral("Plain"), QStringLiteral("Comma, inside"), QStringLiteral("Say \"hi\""),
                            QStringLiteral("Two\r\nlines"), QString()};
    // Client numbers rise with the index, so the grid's sort keeps the rows in the order of names.
    // The flag is on for odd indexes.
    for (int i = 0; i < names.size(); ++i)
        Append(i + 1, names[i], 100 * (i + 1), i % 2);
    const QString path = TQuorvelUIHelper::ExportGridToCsv(&grid, QStringLiteral("GridRoutinesCsv"), true, false);
    const auto removeFile = ScopeExit([&] { QFile::remove(path); });
    EXPECT_TRUE(path.endsWith(QStringLiteral(".csv")));

    // Read back through the dataset's own CSV reader, by the captions of the header.
    TkbmMemTable back;
    // Every field is a string here, so the comparison sees the exported text and not a value
    // converted back from it.
    for (const char* caption : {"Client No", "Name", "Balance", "On Stop"})
        back.FieldDefs().Add(QString::fromLatin1(caption), ftString, 60);
    back.Open();
    // Declared after the guard and so closed before it removes the file; some platforms refuse to
    // delete an open one.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    back.LoadFromCSV(file);
    // A line break wrongly taken as the end of a row would change this count.
    ASSERT_EQ(back.RecordCount(), names.size());
    back.First();
    for (int i = 0; i < names.size(); ++i, back.Next()) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.FieldByName(QStringLiteral("Client No"))->AsString(), QString::number(i + 1));
        EXPECT_EQ(back.FieldByName(QStringLiteral("Name"))->AsString(), names[i]);
        // The check box column is written to CSV as words, unlike the 1 and 0 of the workbook.
        EXPECT_EQ(back.FieldByName(QStringLiteral("On Stop"))->AsString(),
                  i % 2 ? QStringLiteral("True") : QStringLiteral("False"));
    }
}

TEST_F(TGridRoutines, OpeningAfterwardsAndDegenerateGrids)
{
    // No rows: the header alone.
    AddColumns();
    QStringList opened;
    // This opener only records the name, so no program is started on the test machine.
    const auto previous = TQuorvelUIHelper::SetFileOpener([&](const QString& fileName) {
        opened << fileName;
        return true;
    });
    // The opener refers to the local list by reference, so the previous one has to be back before
    // that list goes out of scope.
    const auto restore = ScopeExit([&] { TQuorvelUIHelper::SetFileOpener(previous); });
    const QString path = TQuorvelUIHelper::ExportGridToCsv(&grid, QStringLiteral("GridRoutinesEmpty"), false, true);
    const auto removeFile = ScopeExit([&] { QFile::remove(path); });
    // The last export argument asks for opening, which happens once and with the returned path.
    EXPECT_EQ(opened, QStringList{path});
    EXPECT_TRUE(presenter.Messages.isEmpty()) << "an opened file is not announced";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes are compared raw to pin down the UTF-8 byte order mark, the captions and the CR LF
    // ending, none of which a CSV reader would show.
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF"
                                         "Client No,Name,Balance,On Stop\r\n"));

    // No grid, or no column to show: a clear error and no file.
    TDataGrid bare;
    const struct
    {
        TDataGrid* Grid;
        const char* Message;
    } failures[] = {{nullptr, "There is no grid to export"}, {&bare, "The grid has no columns to export"}};
    for (const auto& f : failures) {
        // Only EQuorvelUIHelper is caught, so another exception type fails the test, as does an
        // export that returns normally.
        try {
            TQuorvelUIHelper::ExportGridToExcel(f.Grid, QStringLiteral("GridRoutinesNone"), false, false);
            ADD_FAILURE() << f.Message;
        } catch (const EQuorvelUIHelper& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(f.Message));
        }
    }
    // The recording opener is still installed, and the failed exports added nothing to its list.
    EXPECT_EQ(opened.size(), 1);
}

} // namespace
