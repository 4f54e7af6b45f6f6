/*
 * Checks how invoices are rendered to PDF, kept in the report archive and deleted from it. The
 * fixture seeds a one-line invoice and a sixty-line one; Generate asks the service for a layout
 * and gets back a message and the PDF bytes. The PDF is turned into text by the external pdftotext
 * tool, so the tests compare what a reader would see, and the archive table is counted by SQL to
 * see what was stored. Without that tool the tests are skipped.
 */
#include "ExternalReader.h"
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// The PDF's text as poppler lays it out, its pages apart by form feeds.
QString PdfText(const QByteArray& APdf)
{
    // The folder and the file in it are removed when this object goes out of scope, so the tool
    // has to finish before the function returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("invoice.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(APdf);
    // Closing writes out buffered bytes before another process opens the file.
    file.close();
    // The final "-" sends the text to standard output, where it is captured. A failed run returns
    // a marker text, so the comparison that fails shows the cause.
    const TExternalRun run = RunExternal(
        FindTool(QStringLiteral("pdftotext")),
        {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    return run.ExitCode == 0 ? QString::fromUtf8(run.Output) : QStringLiteral("<pdftotext failed>");
}

// The line of the text that holds ATag, with its runs of blanks made one.
QString LineWith(const QString& AText, const QString& ATag)
{
    // The first matching line wins, so a tag must not occur earlier in the text than the line
    // wanted. Without a match the result is empty.
    for (const QString& line : AText.split(QLatin1Char('\n')))
        if (line.contains(ATag))
            return line.simplified();
    return QString();
}

class ReportArchiveServicesTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        if (FindTool(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "pdftotext is not installed (Debian package poppler-utils)";
        m_client = NewClient();
        // The header has two identifiers: I(1) is the key used in requests and by the item rows,
        // whose InvoiceNo column holds it, while INV9 is the number printed on the page.
        Exec(
            QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", "
                           "\"Site_ID\", \"InvoiceDate\", "
                           "\"NetTotal\", \"VATAmount\", \"GrossTotal\") values ('I(1)', 'INV9', 3, 'C1', 'HQ', 45000, "
                           "100, 20, 120)"));
        Exec(
            QStringLiteral("insert into \"Invoice Item\" (\"InvoiceItem\", \"InvoiceNo\", \"Item_Ref\", "
                           "\"Description\", \"NoOfItems\", "
                           "\"NetTotal\", \"VatAmount\", \"GrossTotal\") values ('L1', 'I(1)', 'RENT', 'Rental (3 "
                           "days)', 1, 100, 20, 120)"));
        // Another invoice of many lines, the last of them on a second page.
        Exec(
            QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", "
                           "\"Site_ID\", \"InvoiceDate\", \"NetTotal\", \"VATAmount\", \"GrossTotal\") values "
                           "('I(2)', 'INV10', 3, 'C1', 'HQ', 45001, 1234.56, 246.91, 1481.47)"));
        for (int i = 1; i <= 60; ++i)
            Exec(QStringLiteral("insert into \"Invoice Item\" (\"InvoiceItem\", \"InvoiceNo\", \"Item_Ref\", "
                                "\"Description\", \"NoOfItems\", \"NetPerItem\", \"NetTotal\", \"VATRate\", "
                                "\"VatAmount\", \"GrossTotal\") values ('M%1', 'I(2)', 'R%1', 'Line number %1', 2, "
                                "%1.25, %2, 20, %3, %4)")
                     .arg(QString::number(i).rightJustified(2, QLatin1Char('0')))
                     .arg(i * 2.5, 0, 'f', 2)
                     .arg(i * 0.5, 0, 'f', 2)
                     .arg(i * 3.0, 0, 'f', 2));
    }
    void Exec(const QString& sql) { ExecOnServer(m_client->Client, sql); }
    QString Value(const QString& sql) { return ValueOnServer(m_client->Client, sql); }
    // The service is addressed by name alone; version and function are left empty.
    QVariant Call(const QString& service, const QVariantList& args)
    {
        return m_client->Client.Request(service, QString(), QString(), args);
    }
    // The reply holds an error message, empty on success, and then the PDF bytes. The file name
    // passed last is the one stored with the archived copy.
    QVariantList Generate(const char* AKeyField, const char* AId, const char* AReport)
    {
        return Call(QStringLiteral("TQuorvelReportGenerationService"),
                    {QLatin1String(AKeyField), QLatin1String(AId), QLatin1String(AReport), true, false,
                     QStringLiteral("ExportFile.pdf")})
            .toList();
    }
    // Returns the count as text, so callers compare with "1" and not 1. The default condition is
    // true for every row and counts the whole archive.
    QString Stored(const char* AWhere = "1 = 1")
    {
        return Value(QStringLiteral("select count(*) from REPORT_ARCHIVE where %1").arg(QLatin1String(AWhere)));
    }

    std::unique_ptr<TTestClient> m_client;
};

TEST_P(ReportArchiveServicesTest, AnInvoiceIsRenderedAndStoredOncePerReport)
{
    // The cases build on each other in this order, since the archive isn't cleared between them.
    // The first stores one copy, the second replaces it, the third adds one for another layout,
    // and the refused ones must leave the count at 2.
    const struct
    {
        const char* Case;
        const char* KeyField;
        const char* Id;
        const char* Report;
        const char* Message; // empty: rendered
        const char* Stored;  // copies stored afterwards
    } cases[] = {
        {"first copy", "RELATED_ITEM_ID", "I(1)", "invoice\\original.fr3", "", "1"},
        {"made again, it replaces the old", "RELATED_ITEM_ID", "I(1)", "invoice\\original.fr3", "", "1"},
        {"another report of the invoice", "RELATED_ITEM_ID", "I(1)", "invoice\\copy.fr3", "", "2"},
        {"no such invoice", "RELATED_ITEM_ID", "NOSUCH", "invoice\\original.fr3", "Unable to find invoice \"NOSUCH\"",
         "2"},
        {"no such layout", "RELATED_ITEM_ID", "I(1)", "invoice\\other.fr3", "Report not found: invoice\\other.fr3",
         "2"},
        {"a name that leaves the reports", "RELATED_ITEM_ID", "I(1)", "..\\schema\\booking.sql",
         "Report not found: ..\\schema\\booking.sql", "2"},
        {"another key field", "BOOKING_NO", "I(1)", "invoice\\original.fr3", "Unknown report key \"BOOKING_NO\"", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const QVariantList reply = Generate(c.KeyField, c.Id, c.Report);
        ASSERT_EQ(reply.size(), 2);
        EXPECT_EQ(reply[0].toString(), QLatin1String(c.Message));
        const QByteArray pdf = reply[1].toByteArray();
        // An empty expected message marks a case that must render; in the other cases no PDF bytes
        // may be returned.
        if (*c.Message == 0) {
            EXPECT_TRUE(pdf.startsWith("%PDF-")) << pdf.left(20).constData();
            const QString text = PdfText(pdf);
            // The layout mode can put other text to the left on the same line, so only the end is
            // compared.
            EXPECT_TRUE(LineWith(text, QStringLiteral("Invoice No")).endsWith(QStringLiteral("Invoice No INV9")))
                << qPrintable(text);
            EXPECT_EQ(LineWith(text, QStringLiteral("Rental")),
                      QStringLiteral("RENT Rental (3 days) 1 100.00 20.00 120.00"));
            EXPECT_EQ(LineWith(text, QStringLiteral("Net total")), QStringLiteral("Net total 100.00"));
            // LineWith would stop at the first line containing "VAT", which need not be the total.
            // So each line is compared whole, first as laid out and then with its blanks folded.
            EXPECT_TRUE(text.split(QLatin1Char('\n')).contains(QStringLiteral("VAT 20.00"), Qt::CaseSensitive) || [&] {
                for (const QString& l : text.split(QLatin1Char('\n')))
                    if (l.simplified() == QLatin1String("VAT 20.00"))
                        return true;
                return false;
            }());
            EXPECT_EQ(LineWith(text, QStringLiteral("Gross total")), QStringLiteral("Gross total 120.00"));
        } else {
            EXPECT_TRUE(pdf.isEmpty());
        }
        // Counted after refused requests too, so that one which stores something would be noticed.
        EXPECT_EQ(Stored(), QLatin1String(c.Stored));
    }
    EXPECT_EQ(Value(QStringLiteral("select FILE_NAME from REPORT_ARCHIVE where REPORT_TYPE = 'invoice\\original.fr3'")),
              QStringLiteral("ExportFile.pdf"));
}

TEST_P(ReportArchiveServicesTest, DeletingRemovesTheNamedCopiesOnlyAndRefusesMalformedPairs)
{
    Generate("RELATED_ITEM_ID", "I(1)", "invoice\\original.fr3");
    Generate("RELATED_ITEM_ID", "I(1)", "invoice\\copy.fr3");
    Generate("RELATED_ITEM_ID", "I(1)", "invoice\\proforma.fr3");
    const QString deleteService = QStringLiteral("DELETE_REPORT_BY_RELATED_ITEM_ID_AND_TYPE_SERVICE");
    // The first pair is well formed and names a stored copy; the second lacks its report type. The
    // result is 1 and the good pair isn't carried out either.
    const QVariantList malformed{
        QVariant(QVariantList{QStringLiteral("I(1)"), QStringLiteral("invoice\\original.fr3")}),
        QVariant(QVariantList{QStringLiteral("I(1)")})};
    EXPECT_EQ(Call(deleteService, {QVariant(malformed)}).toInt(), 1);
    EXPECT_EQ(Stored(), QStringLiteral("3")) << "a refused list deletes nothing";
    // Two pairs match stored copies, so 3 - 2 = 1 remains. The third names the proforma under
    // I(2), which has none: that isn't an error, and the proforma of I(1) must survive because
    // both id and type have to match.
    const QVariantList pairs{QVariant(QVariantList{QStringLiteral("I(1)"), QStringLiteral("invoice\\original.fr3")}),
                             QVariant(QVariantList{QStringLiteral("I(1)"), QStringLiteral("invoice\\copy.fr3")}),
                             QVariant(QVariantList{QStringLiteral("I(2)"), QStringLiteral("invoice\\proforma.fr3")})};
    EXPECT_EQ(Call(deleteService, {QVariant(pairs)}).toInt(), 0);
    EXPECT_EQ(Stored(), QStringLiteral("1"));
    EXPECT_EQ(Stored("REPORT_TYPE = 'invoice\\proforma.fr3'"), QStringLiteral("1"));
}

TEST_P(ReportArchiveServicesTest, AnInvoiceOfManyLinesHoldsEveryLineOnceAndItsTotalsAtTheEnd)
{
    const QVariantList reply = Generate("RELATED_ITEM_ID", "I(2)", "invoice\\copy.fr3");
    ASSERT_EQ(reply.size(), 2);
    ASSERT_EQ(reply[0].toString(), QString());
    // pdftotext ends each page with a form feed, so the split leaves an empty last part that must
    // not count as a page.
    const QStringList pages = PdfText(reply[1].toByteArray()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2) << qPrintable(pages.join(QStringLiteral("\n----\n")));
    const QString all = pages.join(QLatin1Char('\n'));
    for (int i = 1; i <= 60; ++i) {
        const QString number = QString::number(i).rightJustified(2, QLatin1Char('0'));
        // The two-digit number and the trailing blank keep one line's tag from matching inside
        // another's.
        const QString tag = QStringLiteral("Line number %1 ").arg(number);
        // Exactly one match rules out a line being lost or repeated at the page break.
        EXPECT_EQ(all.count(tag), 1) << i;
        EXPECT_EQ(LineWith(all, tag), QStringLiteral("R%1 Line number %1 2 %2.25 %3 20 %4 %5")
                                          .arg(number)
                                          .arg(i)
                                          .arg(QString::number(i * 2.5, 'f', 2), QString::number(i * 0.5, 'f', 2),
                                               QString::number(i * 3.0, 'f', 2)));
    }
    EXPECT_TRUE(pages[0].contains(QStringLiteral("INVOICE (COPY)")));
    // Later pages repeat the heading with the invoice number and a continuation mark, and the
    // totals appear on the last page only.
    EXPECT_TRUE(pages[1].contains(QStringLiteral("INVOICE (COPY) INV10 (continued)"))) << qPrintable(pages[1]);
    EXPECT_EQ(LineWith(pages[1], QStringLiteral("Gross total")), QStringLiteral("Gross total 1,481.47"));
    EXPECT_EQ(LineWith(pages[1], QStringLiteral("Net total")), QStringLiteral("Net total 1,234.56"));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Gross total")));
    EXPECT_TRUE(LineWith(pages[0], QStringLiteral("Page 1 of 2")).endsWith(QStringLiteral("Page 1 of 2")));
}

INSTANTIATE_TEST_SUITE_P(Backends, ReportArchiveServicesTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);

} // namespace
