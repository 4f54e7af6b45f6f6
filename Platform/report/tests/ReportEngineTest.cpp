/*
 * Runs small in-memory tables through report layouts and checks the pages that come out. The usual
 * path is to fill a table, read a layout from JSON, hand the tables and parameters over in
 * TReportInputs, call Prepare and look at the prepared pages. Only the first test goes on to a PDF
 * and reads it with an outside tool; the others compare texts and rectangles directly or expect an
 * exception. Four tests share GroupedLayout, so a change to its bands or heights moves the pages
 * and texts they expect.
 */
#include "report/ReportEngine.h"
#include "report/ReportLayout.h"

#include "ExternalReader.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The pages of a PDF as poppler reads them, one text per page.
QStringList PdfPages(const QByteArray& APdf)
{
    const QString pdftotext = FindTool(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return {QStringLiteral("<pdftotext is not installed>")};
    // The folder and the PDF in it go when this function returns, by which time the tool has
    // finished with them.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(APdf);
    // Closing writes out what is still buffered; pdftotext opens the same path next and could
    // otherwise find the file cut short.
    file.close();
    // The final "-" sends the text to standard output, where run.Output picks it up. With -layout,
    // texts that stand side by side on the page stay on one line.
    const TExternalRun run = RunExternal(pdftotext, {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                     QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    // A failure comes back as a single page holding the reason, so the caller's check of the page
    // count fails and prints it.
    if (run.ExitCode != 0)
        return {QStringLiteral("<pdftotext failed: %1>").arg(QString::fromUtf8(run.Output))};
    QStringList pages = QString::fromUtf8(run.Output).split(QLatin1Char('\f'));
    // pdftotext ends each page with a form feed, the last one too, so three pages split into four
    // pieces. Dropping the empty last piece keeps the list's size equal to the page count.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

void Lines(TkbmMemTable& ATable, const QList<std::tuple<QString, QString, Currency>>& ARows)
{
    // The fields are defined before the table opens, and the values given to AppendRecord follow
    // the same order: site, description, amount.
    ATable.FieldDefs().Add(QStringLiteral("SITE"), ftString, 20);
    ATable.FieldDefs().Add(QStringLiteral("Description"), ftString, 100);
    ATable.FieldDefs().Add(QStringLiteral("Amount"), ftCurrency);
    ATable.Open();
    for (const auto& [site, text, amount] : ARows)
        ATable.AppendRecord({site, text, QVariant::fromValue(amount)});
}

// Sites grouped, each site on a page of its own, a total per site and one for all.
const char* const GroupedLayout = R"({
  "format": "quorvel-report",
  "reports": [{
    "name": "Takings",
    "page": {"width": 210, "height": 297, "margins": [10, 10, 10, 10]},
    "parameters": [{"name": "pTitle", "default": "Takings"}],
    "bands": [
      {"kind": "pageHeader", "height": 10, "objects": [
        {"type": "text", "x": 0, "y": 0, "w": 120, "h": 8, "text": "[pTitle] by site", "font": {"size": 14, "bold": true}}]},
      {"kind": "groupHeader", "group": "Site", "condition": "dsLines.\"SITE\"", "height": 8, "startNewPage": true,
       "objects": [{"type": "text", "x": 0, "y": 0, "w": 100, "h": 6, "text": "Site [dsLines.\"SITE\"]"}]},
      {"kind": "masterData", "dataset": "dsLines", "height": 6, "objects": [
        {"type": "text", "x": 5, "y": 0, "w": 100, "h": 6, "text": "[Line]. [dsLines.\"Description\"]"},
        {"type": "text", "x": 120, "y": 0, "w": 40, "h": 6, "text": "[dsLines.\"Amount\"]", "format": "#,##0.00", "align": "right"}]},
      {"kind": "groupFooter", "group": "Site", "height": 8, "objects": [
        {"type": "line", "x": 120, "y": 0, "w": 40, "h": 0},
        {"type": "text", "x": 0, "y": 1, "w": 100, "h": 6, "text": "Total for [dsLines.\"SITE\"]"},
        {"type": "text", "x": 120, "y": 1, "w": 40, "h": 6, "text": "[SUM(dsLines.\"Amount\")]", "format": "#,##0.00", "align": "right"}]},
      {"kind": "summary", "height": 8, "objects": [
        {"type": "text", "x": 0, "y": 0, "w": 100, "h": 6, "text": "Grand total"},
        {"type": "text", "x": 120, "y": 0, "w": 40, "h": 6, "text": "[SUM(dsLines.\"Amount\")]", "format": "#,##0.00", "align": "right"}]},
      {"kind": "pageFooter", "height": 8, "objects": [
        {"type": "text", "x": 0, "y": 0, "w": 190, "h": 6, "text": "Page [Page] of [TotalPages]", "align": "center"}]}
    ]
  }]
})";

} // namespace

// Covers the whole path from grouped rows to a finished PDF. The rows already stand in site order,
// and each change of SITE closes one group and opens the next on a new page, which makes three
// pages for NORTH, SOUTH and WEST.
TEST(ReportEngineTest, GroupsSumsAndPageBreaksGiveTheirPages)
{
    if (FindTool(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed (Debian package poppler-utils)";
    TkbmMemTable lines;
    // FromRaw counts ten-thousandths: 1234500 is 123.45 and 10000001 is 1,000.0001.
    Lines(lines, {{"NORTH", "Van hire", Currency::FromRaw(1234500)},  // 123.45
                  {"NORTH", "Fuel", Currency::FromRaw(100000)},       // 10.00
                  {"SOUTH", "Car hire", Currency::FromRaw(10000001)}, // 1,000.0001
                  {"WEST", "Damage", Currency::FromRaw(1000)},        // 0.10
                  {"WEST", "Damage", Currency::FromRaw(2000)}});      // 0.20
    const TReportProject project = TReportProject::FromJson(GroupedLayout);
    TReportInputs inputs;
    inputs.AddDataSet(QStringLiteral("dsLines"), &lines)
        .SetParameter(QStringLiteral("pTitle"), QStringLiteral("Sales"));
    // The layout is named "Takings" and asked for as "takings", so the lookup must ignore case.
    // The parameter given above replaces the default title, and the pages must therefore say
    // "Sales by site".
    const TPreparedReport report = TReportEngine::Prepare(project.Report(QStringLiteral("takings")), inputs);
    ASSERT_EQ(report.PageCount(), 3);

    const QStringList pages = PdfPages(report.ToPdf());
    // Stops the test on a wrong count, because the loop below indexes pages 0 to 2.
    ASSERT_EQ(pages.size(), 3) << qPrintable(pages.join(QStringLiteral("\n----\n")));
    struct TCase
    {
        QStringList Has, HasNot;
    };
    // [Line] starts again at 1 in each group, hence "1. Car hire" and "1. Damage". The grand total
    // is 133.45 + 1,000.0001 + 0.30 = 1,133.7501, which the picture "#,##0.00" writes as 1,133.75.
    const QList<TCase> cases = {
        {{"Sales by site", "Site NORTH", "1. Van hire", "123.45", "2. Fuel", "10.00", "Total for NORTH", "133.45",
          "Page 1 of 3"},
         {"SOUTH", "Grand total"}},
        {{"Sales by site", "Site SOUTH", "1. Car hire", "1,000.00", "Total for SOUTH", "Page 2 of 3"},
         {"NORTH", "WEST", "Grand total"}},
        // Money adds exactly: 0.10 + 0.20 is 0.30, and the grand total counts the ten-thousandth.
        {{"Site WEST", "1. Damage", "2. Damage", "Total for WEST", "0.30", "Grand total", "1,133.75", "Page 3 of 3"},
         {"NORTH", "SOUTH"}},
    };
    for (int p = 0; p < 3; ++p) {
        for (const QString& text : cases[p].Has)
            EXPECT_TRUE(pages[p].contains(text)) << "page " << p + 1 << " lacks " << qPrintable(text) << "\n"
                                                 << qPrintable(pages[p]);
        // The texts that must be absent catch a row, group or summary printed on the wrong page,
        // which the first loop alone would let pass.
        for (const QString& text : cases[p].HasNot)
            EXPECT_FALSE(pages[p].contains(text)) << "page " << p + 1 << " holds " << qPrintable(text) << "\n"
                                                  << qPrintable(pages[p]);
    }
}

// One group of 100 rows is too long for a page, so the breaks here come from the height left and
// not from startNewPage. The page header and footer must repeat, and no row may be lost or printed
// twice at a break.
TEST(ReportEngineTest, RowsThatOverflowAPageGoOnTheNextUnderItsHeaderOnce)
{
    TkbmMemTable lines;
    QList<std::tuple<QString, QString, Currency>> rows;
    for (int i = 1; i <= 100; ++i)
        rows.append({QStringLiteral("NORTH"), QStringLiteral("Row %1").arg(i), Currency(i)});
    Lines(lines, rows);
    const TReportProject project = TReportProject::FromJson(GroupedLayout);
    TReportInputs inputs;
    // The layout says dsLines; the different case shows that dataset names match without regard to
    // it. No pTitle is given, so the default "Takings" heads the pages.
    inputs.AddDataSet(QStringLiteral("DSLINES"), &lines);
    // The empty name picks the project's only report. The rows fall as 41 on the first page (251 /
    // 6), 43 on the second and 16 on the third, where 96 mm of rows leave room for the group
    // footer and the summary.
    const TPreparedReport report = TReportEngine::Prepare(project.Report(QString()), inputs);
    // 297 - 20 of margins - 8 of footer - 10 of header leave 259 mm: 43 rows of 6 mm on a
    // page, less the group header's 8 on the first.
    ASSERT_EQ(report.PageCount(), 3);
    QStringList all;
    for (int p = 0; p < report.PageCount(); ++p) {
        // The header is the first text of a page and the footer the last, whatever rows stand
        // between them.
        const QStringList texts = report.PageTexts(p);
        EXPECT_EQ(texts.first(), QStringLiteral("Takings by site")) << p;
        EXPECT_EQ(texts.last(), QStringLiteral("Page %1 of 3").arg(p + 1));
        // Nothing may reach into the bottom margin, that is below 287 mm. The small allowance
        // absorbs rounding from adding up band heights.
        for (const TPreparedItem& item : report.Pages[p].Items)
            EXPECT_LE(item.Rect.bottom(), 297 - 10 + 1e-6) << qPrintable(item.Text);
        all << texts;
    }
    // The anchor and the space after the number keep row 1 from also matching row 11 or row 10.
    // The space is there because PageTexts puts the amount after the description on the same line.
    // The grand total below is 1 + 2 + ... + 100 = 5,050.
    for (int i = 1; i <= 100; ++i)
        EXPECT_EQ(all.filter(QRegularExpression(QStringLiteral("^%1\\. Row %1 ").arg(i))).size(), 1) << i;
    EXPECT_TRUE(all.contains(QStringLiteral("Grand total 5,050.00"))) << qPrintable(all.join('\n'));
}

// Covers a master band with a detail band below it. The master line prints before its details yet
// shows their sum and count, so these must be known before the first detail row is printed.
TEST(ReportEngineTest, DetailRowsFollowTheirMasterAndSumPerMaster)
{
    TkbmMemTable invoices, items;
    invoices.FieldDefs().Add(QStringLiteral("ID"), ftString, 10);
    invoices.FieldDefs().Add(QStringLiteral("Issued"), ftDateTime);
    invoices.Open();
    invoices.AppendRecord({QStringLiteral("A"), QVariant::fromValue(EncodeDate(2026, 3, 9))});
    invoices.AppendRecord({QStringLiteral("B"), QVariant::fromValue(EncodeDate(2026, 12, 31))});
    invoices.AppendRecord({QStringLiteral("C"), QVariant::fromValue(EncodeDate(2027, 1, 1))});
    items.FieldDefs().Add(QStringLiteral("INVOICE"), ftString, 10);
    items.FieldDefs().Add(QStringLiteral("Net"), ftCurrency);
    items.Open();
    // The items are deliberately out of invoice order: each master must pick out its own rows, and
    // these keep the order of the table, so B lists 5 and then 7.
    for (const auto& [invoice, net] : QList<QPair<QString, int>>{{"B", 5}, {"A", 1}, {"B", 7}, {"A", 2}})
        items.AppendRecord({invoice, QVariant::fromValue(Currency(net))});
    // masterFields and detailFields pair up by position: a row of items belongs to an invoice when
    // its INVOICE equals the invoice's ID. Fields are written both with and without quotes, and
    // both forms must be understood.
    const char* json = R"({"format": "quorvel-report", "reports": [{"name": "r", "bands": [
      {"kind": "masterData", "dataset": "inv", "height": 5, "objects": [
        {"type": "text", "x": 0, "y": 0, "w": 150, "h": 5,
         "text": "Invoice [inv.ID] of [inv.\"Issued\"] net [SUM(items.Net)] in [COUNT(items.Net)] lines"}]},
      {"kind": "detailData", "dataset": "items", "masterFields": ["ID"], "detailFields": ["INVOICE"], "height": 5,
       "objects": [{"type": "text", "x": 10, "y": 0, "w": 50, "h": 5, "text": "item [Line]: [items.Net]"}]},
      {"kind": "summary", "height": 5, "objects": [
        {"type": "text", "x": 0, "y": 0, "w": 50, "h": 5, "text": "all [SUM(items.Net)]"}]}]}]})";
    TReportInputs inputs;
    inputs.AddDataSet(QStringLiteral("inv"), &invoices).AddDataSet(QStringLiteral("items"), &items);
    const TPreparedReport report = TReportEngine::Prepare(TReportProject::FromJson(json).Report(QString()), inputs);
    ASSERT_EQ(report.PageCount(), 1);
    // Invoice C has no items: it still prints, with a count of 0 and a sum written as plain 0. In
    // the master band SUM covers one invoice, 5 + 7 = 12 for B, while in the summary it covers all
    // four items, 15.
    EXPECT_EQ(report.PageTexts(0), (QStringList{
                                       "Invoice A of 09/03/2026 net 3.00 in 2 lines",
                                       "item 1: 1.00",
                                       "item 2: 2.00",
                                       "Invoice B of 31/12/2026 net 12.00 in 2 lines",
                                       "item 1: 5.00",
                                       "item 2: 7.00",
                                       "Invoice C of 01/01/2027 net 0 in 0 lines",
                                       "all 15.00",
                                   }));
}

// Each mistake in a layout's text must raise an EReport whose message names what was wrong, so
// that whoever edits the layout can find it.
TEST(ReportEngineTest, WhatALayoutReadsAndIsNotGivenIsNamed)
{
    TkbmMemTable lines;
    Lines(lines, {{"NORTH", "Van", Currency(1)}});
    struct TCase
    {
        const char* Text;
        const char* Message;
    };
    // In order: an unknown dataset, an unknown field, an unknown parameter, a bracket left open,
    // an incomplete expression and an unknown function.
    const QList<TCase> cases = {
        {"[dsOther.\"X\"]", "dataset \"dsOther\""},
        {"[dsLines.\"NOPE\"]", "no field \"NOPE\""},
        {"[pMissing]", "\"pMissing\", which is no parameter"},
        {"[dsLines.\"Amount\"", "Unclosed \"[\""},
        {"[1 +]", "Bad expression"},
        {"[NOSUCH(1)]", "unknown function"},
    };
    for (const TCase& c : cases) {
        // The layout is built in code, which spares the quotes in the expressions a second
        // escaping for JSON. A single title band is enough, as it prints without any data band.
        TReportLayout layout;
        layout.Name = QStringLiteral("r");
        TReportBand band;
        band.Kind = TReportBand::TKind::Title;
        band.Height = 5;
        TReportObject text;
        text.Text = QString::fromUtf8(c.Text);
        text.Width = 50;
        band.Objects << text;
        layout.Bands << band;
        TReportInputs inputs;
        inputs.AddDataSet(QStringLiteral("dsLines"), &lines);
        try {
            TReportEngine::Prepare(layout, inputs);
            // Reached only when Prepare raises nothing. ADD_FAILURE does not leave the test, so
            // the remaining cases still run.
            ADD_FAILURE() << c.Text << " raised nothing";
        } catch (const EReport& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Message)))
                << c.Text << ": " << qPrintable(e.Message());
        }
    }
}

// The callback hears of each page by number and returns whether to go on. Three sites would make
// three pages; the answer false at page 2 must end the run with EAbort before page 3 is told.
TEST(ReportEngineTest, AStoppedRunRaisesAbortAfterThePageItWasTold)
{
    TkbmMemTable lines;
    Lines(lines, {{"A", "x", Currency(1)}, {"B", "y", Currency(2)}, {"C", "z", Currency(3)}});
    TReportInputs inputs;
    inputs.AddDataSet(QStringLiteral("dsLines"), &lines);
    QList<int> told;
    EXPECT_THROW(TReportEngine::Prepare(TReportProject::FromJson(GroupedLayout).Report(QString()), inputs,
                                        [&](int APage) {
                                            told << APage;
                                            return APage < 2;
                                        }),
                 EAbort);
    EXPECT_EQ(told, (QList<int>{1, 2}));
}

// Writing a project and reading it back must lose nothing that shows on the page, so the two
// reports are compared by result, text by text and rectangle by rectangle.
TEST(ReportEngineTest, AProjectSavedAndLoadedAgainPreparesTheSamePages)
{
    TkbmMemTable lines;
    Lines(lines, {{"A", "x", Currency(1)}, {"B", "y", Currency(2)}});
    TReportInputs inputs;
    inputs.AddDataSet(QStringLiteral("dsLines"), &lines);
    const TReportProject first = TReportProject::FromJson(GroupedLayout);
    const TReportProject second = TReportProject::FromJson(first.ToJson());
    const TPreparedReport a = TReportEngine::Prepare(first.Report(QString()), inputs);
    const TPreparedReport b = TReportEngine::Prepare(second.Report(QString()), inputs);
    ASSERT_EQ(a.PageCount(), b.PageCount());
    for (int p = 0; p < a.PageCount(); ++p) {
        EXPECT_EQ(a.PageTexts(p), b.PageTexts(p));
        // Equal counts are required first, because the loop uses one index for both lists.
        ASSERT_EQ(a.Pages[p].Items.size(), b.Pages[p].Items.size());
        for (int i = 0; i < a.Pages[p].Items.size(); ++i)
            EXPECT_EQ(a.Pages[p].Items[i].Rect, b.Pages[p].Items[i].Rect);
    }
    // A project without reports is refused just like text that is not JSON. A name that matches
    // nothing raises too and does not fall back to the only report.
    EXPECT_THROW(TReportProject::FromJson("{\"reports\": []}"), EReport);
    EXPECT_THROW(TReportProject::FromJson("not json"), EReport);
    EXPECT_THROW(first.Report(QStringLiteral("Other")), EReport);
}
