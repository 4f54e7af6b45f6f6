/*
 * Writes two lines of text into a PDF, lets the external pdftotext program extract them again, and
 * skips the test where that program is not installed.
 */
#include "AppServer/PdfDocument.h"

#include "ExternalReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The invoice page as poppler's pdftotext reads it: every character of the font's WinAnsi
// encoding prints as itself, the rest as "?".
TEST(PdfDocumentTest, TextInTheFontsEncodingReadsBackAsWritten)
{
    const QString pdftotext = FindTool(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed (Debian package poppler-utils, see scripts/setup.sh)";
    TPdfDocument pdf;
    pdf.AddLine(QStringLiteral("Gross total € 1,234.50 – café “déjà vu” (paid) £5 ™ Œuvre \\ end"));
    pdf.AddLine(QStringLiteral("Łódź 東京"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("invoice.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf.ToPdf());
    // Closing flushes the buffered bytes, so the other process finds the whole document on disk.
    file.close();
    // The final "-" makes pdftotext write to standard output, where the run collects it.
    const TExternalRun run =
        RunExternal(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    ASSERT_EQ(run.ExitCode, 0) << run.Output.constData();
    const QString text = QString::fromUtf8(run.Output);
    EXPECT_TRUE(text.contains(QStringLiteral("Gross total € 1,234.50 – café “déjà vu” (paid) £5 ™ Œuvre \\ end")))
        << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("?ód? ??"))) << qPrintable(text);
}
