/*
 * Exports one prepared two-page report to each format and reads the result back with independent
 * readers. The fixture prepares the report afresh for each test and gives it a temporary folder of
 * its own. CSV, XLSX, HTML, ODT and XML are read by short Python scripts that print rows with
 * cells joined by "|"; plain text, pictures and PDF are checked here directly. The data is chosen
 * for what exports tend to break: commas, quotes, markup, a text that looks like a formula, a
 * negative amount and a letter outside ASCII.
 */
#include "report/ReportExport.h"
#include "report/ReportEngine.h"
#include "report/ReportLayout.h"

#include "ExternalReader.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Currency.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Two sites on two pages; a name with a comma and a quote, a negative amount, a total.
const char* const Layout = R"({"format": "quorvel-report", "reports": [{"name": "Takings & more",
  "bands": [
    {"kind": "groupHeader", "group": "Site", "condition": "ds.SITE", "height": 8, "startNewPage": true,
     "objects": [{"type": "text", "x": 0, "y": 0, "w": 100, "h": 6, "text": "Site [ds.SITE]", "font": {"bold": true}}]},
    {"kind": "masterData", "dataset": "ds", "height": 6, "objects": [
      {"type": "text", "x": 0, "y": 0, "w": 80, "h": 6, "text": "[ds.NAME]"},
      {"type": "text", "x": 100, "y": 0, "w": 40, "h": 6, "text": "[ds.AMOUNT]", "format": "#,##0.00", "align": "right"},
      {"type": "barcode", "x": 150, "y": 0, "w": 30, "h": 5, "text": "[ds.NAME]"}]},
    {"kind": "groupFooter", "group": "Site", "height": 8, "objects": [
      {"type": "line", "x": 100, "y": 0, "w": 40, "h": 0},
      {"type": "text", "x": 0, "y": 1, "w": 80, "h": 6, "text": "Total"},
      {"type": "text", "x": 100, "y": 1, "w": 40, "h": 6, "text": "[SUM(ds.AMOUNT)]", "format": "#,##0.00", "align": "right"}]}]}]})";

// Each reader prints the rows it finds, one per line, cells joined by "|".
const char* const ExpectedRows =
    "Site HQ\n"
    "Smith, \"Jo\" <b>|123,450.00\n"
    "=SUM(A1)|-3.00\n"
    "Total|123,447.00\n"
    "Site STH\n"
    "Zoë|0.50\n"
    "Total|0.50\n";

} // namespace

class ReportExportTest : public testing::Test
{
protected:
    // Should preparing fail or give another page count, the assertion keeps the test body from
    // running on a useless report.
    void SetUp() override
    {
        m_table.FieldDefs().Add(QStringLiteral("SITE"), ftString, 10);
        m_table.FieldDefs().Add(QStringLiteral("NAME"), ftString, 50);
        m_table.FieldDefs().Add(QStringLiteral("AMOUNT"), ftCurrency);
        m_table.Open();
        // FromRaw takes ten-thousandths, so 1234500000 is 123,450.00 and 5000 is 0.50, whereas
        // Currency(-3) takes whole units. The total for HQ is 123,450 - 3 = 123,447.
        m_table.AppendRecord({"HQ", "Smith, \"Jo\" <b>", QVariant::fromValue(Currency::FromRaw(1234500000))});
        m_table.AppendRecord({"HQ", "=SUM(A1)", QVariant::fromValue(Currency(-3))});
        m_table.AppendRecord({"STH", "Zoë", QVariant::fromValue(Currency::FromRaw(5000))});
        TReportInputs inputs;
        inputs.AddDataSet(QStringLiteral("ds"), &m_table);
        m_report = TReportEngine::Prepare(TReportProject::FromJson(Layout).Report(QString()), inputs);
        ASSERT_EQ(m_report.PageCount(), 2);
    }
    QString File(const char* AName) const { return m_dir.filePath(QLatin1String(AName)); }
    // The script's output, or the reason it could not run.
    QString Read(const char* AScript, const QString& AFile, const QStringList& AModules = {})
    {
        // A missing module or a failed script is returned as text in angle brackets. It cannot
        // equal the expected rows, so the comparison fails and shows the reason.
        const QString missing = MissingPythonModules(AModules);
        if (!missing.isEmpty())
            return QStringLiteral("<missing %1>").arg(missing);
        const TExternalRun run = RunPython(QString::fromUtf8(AScript), {AFile});
        return run.ExitCode == 0 ? QString::fromUtf8(run.Output)
                                 : QStringLiteral("<failed: %1>").arg(QString::fromUtf8(run.Output));
    }

    QTemporaryDir m_dir;
    TkbmMemTable m_table;
    TPreparedReport m_report;
};

TEST_F(ReportExportTest, CsvReadsBackRowByRowWithFormulasGuardedAndNumbersLeftAlone)
{
    ExportReport(m_report, TReportExportFormat::Csv, File("r.csv"));
    // A real CSV reader undoes the quoting, so the comma and the quotes in the name must come back
    // unchanged. The encoding utf-8-sig accepts a byte order mark and keeps it out of the first
    // cell.
    const QString rows = Read(
        "import csv, sys\n"
        "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
        "    for r in csv.reader(f): print('|'.join(r))\n",
        File("r.csv"));
    // A text a spreadsheet would run as a formula keeps a leading quote; money does not.
    EXPECT_EQ(rows, QString::fromUtf8(ExpectedRows).replace(QStringLiteral("=SUM(A1)"), QStringLiteral("'=SUM(A1)")));
}

TEST_F(ReportExportTest, XlsxHoldsTextsAsTextAndMoneyAsNumbers)
{
    ExportReport(m_report, TReportExportFormat::Xlsx, File("r.xlsx"));
    // The script marks texts with "T:" and formats numbers itself. An amount stored as text would
    // therefore come out as "T:-3.00" and fail, even though it looks right in the sheet. Empty
    // cells at the end of a row are dropped, and both pages are expected on the one active sheet.
    const QString rows = Read(
        "import openpyxl, sys\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
        "for row in ws.iter_rows(values_only=True):\n"
        "    row = list(row)\n"
        "    while row and row[-1] is None: row.pop()\n"
        "    print('|'.join('' if v is None else (f'{v:,.2f}' if isinstance(v, float) or "
        "isinstance(v, int) else 'T:' + v) for v in row))\n",
        File("r.xlsx"), {QStringLiteral("openpyxl")});
    EXPECT_EQ(rows, QStringLiteral("T:Site HQ\n"
                                   "T:Smith, \"Jo\" <b>|123,450.00\n"
                                   "T:=SUM(A1)|-3.00\n"
                                   "T:Total|123,447.00\n"
                                   "T:Site STH\n"
                                   "T:Zoë|0.50\n"
                                   "T:Total|0.50\n"));
}

TEST_F(ReportExportTest, HtmlShowsEveryTextEscapedOnItsPage)
{
    ExportReport(m_report, TReportExportFormat::Html, File("r.html"));
    // The parser turns entities back into characters, so an escaped <b> returns as text, while an
    // unescaped one would be taken for a tag and vanish from the row. Data before the first
    // element of class "page" is ignored, and the page number printed in front shows which page
    // each text landed on.
    const QString rows = Read(
        "import html.parser, sys\n"
        "class P(html.parser.HTMLParser):\n"
        "    def __init__(s): super().__init__(); s.pages = []\n"
        "    def handle_starttag(s, tag, attrs):\n"
        "        if dict(attrs).get('class') == 'page': s.pages.append([])\n"
        "    def handle_data(s, d):\n"
        "        if s.pages and d.strip(): s.pages[-1].append(d)\n"
        "p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read())\n"
        "for i, page in enumerate(p.pages): print(i + 1, '|'.join(page))\n",
        File("r.html"));
    EXPECT_EQ(rows, QStringLiteral("1 Site HQ|Smith, \"Jo\" <b>|123,450.00|=SUM(A1)|-3.00|Total|123,447.00\n"
                                   "2 Site STH|Zoë|0.50|Total|0.50\n"));
}

TEST_F(ReportExportTest, OdtAndXmlAndTextHoldTheRows)
{
    ExportReport(m_report, TReportExportFormat::Odt, File("r.odt"));
    // An ODT file is a zip whose first entry must be the mimetype, by which other programs
    // recognise it. Cells are separated by tab elements, and ElementTree keeps the text after such
    // an element in its tail, which is why the script gathers c.tail.
    const QString odt = Read(
        "import zipfile, sys, xml.etree.ElementTree as ET\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "assert z.namelist()[0] == 'mimetype' and z.read('mimetype') == "
        "b'application/vnd.oasis.opendocument.text'\n"
        "T = '{urn:oasis:names:tc:opendocument:xmlns:text:1.0}'\n"
        "for p in ET.fromstring(z.read('content.xml')).iter(T + 'p'):\n"
        "    out = p.text or ''\n"
        "    for c in p:\n"
        "        out += '|' if c.tag == T + 'tab' else ''\n"
        "        out += c.tail or ''\n"
        "    print(out)\n",
        File("r.odt"));
    EXPECT_EQ(odt, QString::fromUtf8(ExpectedRows));

    ExportReport(m_report, TReportExportFormat::Xml, File("r.xml"));
    // The expected nesting is root, page, row, cell; another level in between would change the
    // printed rows.
    const QString xml = Read(
        "import sys, xml.etree.ElementTree as ET\n"
        "for page in ET.parse(sys.argv[1]).getroot():\n"
        "    for row in page: print('|'.join(c.text or '' for c in row))\n",
        File("r.xml"));
    EXPECT_EQ(xml, QString::fromUtf8(ExpectedRows));

    ExportReport(m_report, TReportExportFormat::Text, File("r.txt"));
    // Opened without the Text flag, so line ends are compared as written: CR LF after each row,
    // and one form feed between the pages but none after the last.
    QFile text(File("r.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(text.readAll()),
              QString::fromUtf8("Site HQ\r\nSmith, \"Jo\" <b> 123,450.00\r\n=SUM(A1) -3.00\r\nTotal 123,447.00\r\n\f"
                                "Site STH\r\nZoë 0.50\r\nTotal 0.50\r\n"));
}

// A picture format holds one page per file: the first file keeps the given name and the second
// gets "_2" before the extension. The returned list must name the files in page order.
TEST_F(ReportExportTest, PicturesAreOneFilePerPageAndPdfOneFile)
{
    struct TCase
    {
        TReportExportFormat Format;
        const char* Name;
        const char* Second;
    };
    const QList<TCase> cases = {{TReportExportFormat::Png, "p.png", "p_2.png"},
                                {TReportExportFormat::Jpeg, "p.jpg", "p_2.jpg"},
                                {TReportExportFormat::Bmp, "p.bmp", "p_2.bmp"}};
    for (const TCase& c : cases) {
        const QStringList files = ExportReport(m_report, c.Format, File(c.Name));
        EXPECT_EQ(files, (QStringList{File(c.Name), File(c.Second)})) << c.Name;
        const QImage first(File(c.Name));
        ASSERT_FALSE(first.isNull()) << c.Name;
        // A4 at 150 dots per inch; the page is white where nothing is drawn.
        EXPECT_EQ(first.size(), QSize(1240, 1754)) << c.Name;
        // This pixel lies about 1.7 mm in, inside the 10 mm margin where nothing is drawn. The
        // limit is 240 and not pure white because JPEG may shift colours slightly.
        EXPECT_GT(qGray(first.pixel(10, 10)), 240) << c.Name;
        // The first bar of the first row's code starts 160 mm in and spans two modules (0.28 mm).
        int darkest = 255;
        // The margin of 10 mm plus the object's 150 mm gives the 160 mm. The scan covers columns
        // 944 to 947 at 20 mm down, which is inside the first row's code: it starts at 18 mm,
        // below the margin and the group header, and is 5 mm high. Taking the darkest of the four
        // pixels allows for smoothed edges.
        for (int x = int(159.9 / 25.4 * 150); x <= int(160.4 / 25.4 * 150); ++x)
            darkest = qMin(darkest, qGray(first.pixel(x, int(20 / 25.4 * 150))));
        EXPECT_LT(darkest, 100) << c.Name;
    }
    // Whether Qt can write TIFF depends on the image plugins installed, so both outcomes are
    // covered: two files, or an EReport where the format is not available.
    if (QImageWriter::supportedImageFormats().contains("tiff"))
        EXPECT_EQ(ExportReport(m_report, TReportExportFormat::Tiff, File("p.tiff")).size(), 2);
    else
        EXPECT_THROW(ExportReport(m_report, TReportExportFormat::Tiff, File("p.tiff")), EReport);
    EXPECT_EQ(ExportReport(m_report, TReportExportFormat::Pdf, File("r.pdf")), QStringList{File("r.pdf")});
    QFile pdf(File("r.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF-"));
}

// A format that cannot be written must be refused with a clear message, and without leaving an
// empty file that could pass for an export.
TEST_F(ReportExportTest, TheFormatsNotBuiltSaySoAndWriteNothing)
{
    for (const TReportExportFormat f : {TReportExportFormat::Rtf, TReportExportFormat::Gif, TReportExportFormat::Ods,
                                        TReportExportFormat::DotMatrix}) {
        try {
            ExportReport(m_report, f, File("none"));
            ADD_FAILURE() << qPrintable(ReportExportKind(f).Name);
        } catch (const EReport& e) {
            EXPECT_TRUE(e.Message().endsWith(QStringLiteral("export is not built"))) << qPrintable(e.Message());
        }
    }
    EXPECT_FALSE(QFile::exists(File("none")));
    // A folder that does not exist must be reported as EReport even for a format that is
    // supported.
    EXPECT_THROW(ExportReport(m_report, TReportExportFormat::Csv, File("no/such/folder/r.csv")), EReport);
}
