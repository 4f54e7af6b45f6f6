/*
 * Checks the text helpers and the export file writer: cutting strings by 1-based position, reading
 * money amounts, and writing delimited records. The writer tests put fields into a file in a
 * temporary folder and compare the raw bytes, line ends included. Refusals are checked through the
 * exception type and, for MidStr and the closed writer, through the exact message.
 */
#include "AccountingInterface/GeneralFuncs.h"
#include "AccountingInterface/GlobExport.h"
#include "Common/uQuorvelApplication.h"
#include "vcl/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray Contents(const QString& AFileName)
{
    // A file that can't be opened yields a marker instead of empty bytes, so it can't pass for an
    // empty file.
    QFile f(AFileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(PostingTextTest, MidStrCutsAtTheEndAndRefusesAStartBelowOne)
{
    // Position 7 is one past the end and gives an empty string, and a count beyond the end is cut:
    // 5 with 10 gives "EF".
    const struct
    {
        int Start;
        int Count;
        const char* Expected;
    } cases[] = {{2, 3, "BCD"}, {5, 10, "EF"}, {7, 3, ""}, {1, 0, ""}, {1, 6, "ABCDEF"}, {6, 1, "F"}};
    for (const auto& c : cases)
        EXPECT_EQ(GeneralFuncs::MidStr(QStringLiteral("ABCDEF"), c.Start, c.Count), QString::fromLatin1(c.Expected))
            << c.Start << "," << c.Count;
    for (int start : {0, -1}) {
        try {
            GeneralFuncs::MidStr(QStringLiteral("ABCDEF"), start, 2);
            ADD_FAILURE() << "start " << start << " was taken";
        } catch (const EAssertionFailed& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("midstr - midindex <= 0"));
        }
    }
}

TEST(PostingTextTest, SafeStrToCurrReadsBlanksAsNothingAndRefusesMalformedAmounts)
{
    EXPECT_EQ(GeneralFuncs::SafeStrToCurr(QString()), Currency());
    EXPECT_EQ(GeneralFuncs::SafeStrToCurr(QStringLiteral("   ")), Currency());
    EXPECT_EQ(GeneralFuncs::SafeStrToCurr(QStringLiteral("12.5")), Currency(12.5));
    EXPECT_EQ(GeneralFuncs::SafeStrToCurr(QStringLiteral("-0.0001")), Currency(-0.0001));
    EXPECT_THROW(GeneralFuncs::SafeStrToCurr(QStringLiteral("12,5x")), EConvertError);
}

TEST(PostingTextTest, ExportFileQuotesOrBlanksCommasAndEndsRecords)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("out.csv"));
    {
        // The writer's scope ends before the file is read, so its contents are complete by then.
        // OutputField turns the comma into a blank, which next to the existing blank makes two;
        // OutputCommaField with true keeps the comma, quotes the text and doubles its inner
        // quotes.
        TExportFile plain(name, false, false);
        plain.OutputField(QStringLiteral("Unit 4, Dock Road"), TExportTerminator::Comma);
        plain.OutputCommaField(QStringLiteral("say \"hi\", twice"), TExportTerminator::Comma, true);
        plain.OutputCommaField(42, TExportTerminator::Comma, false);
        plain.OutputCommaField(Currency(12.5), TExportTerminator::LineEnd, false);
        plain.OutputField(QStringLiteral("last"), TExportTerminator::Comma);
        plain.Terminate();
    }
    EXPECT_EQ(Contents(name), QByteArray("Unit 4  Dock Road,\"say \"\"hi\"\", twice\",42,12.5\r\nlast,\r\n"));

    {
        TExportFile quoted(name, true, true);
        quoted.OutputField(QStringLiteral("a,b"));
    }
    EXPECT_TRUE(Contents(name).endsWith("last,\r\n\"a,b\"\r\n")) << "appending keeps what was there";
    {
        TExportFile fresh(name, false, false);
        fresh.OutputField(QStringLiteral("x"), TExportTerminator::None);
    }
    EXPECT_EQ(Contents(name), QByteArray("x")) << "without appending the file starts empty";
}

TEST(PostingTextTest, DeleteIfEmptyRemovesOnlyAnEmptyFileAndStopsWriting)
{
    // Declared before the writers, so the folder is removed after they are destroyed.
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.txt"));
    const QString full = dir.filePath(QStringLiteral("full.txt"));
    TExportFile a(empty, false, false);
    a.DeleteIfEmpty();
    EXPECT_FALSE(QFile::exists(empty));
    TExportFile b(full, false, false);
    b.OutputField(QStringLiteral("kept"));
    // The file has content and stays, but the stream is closed all the same, which is why the
    // writes below are refused.
    b.DeleteIfEmpty();
    EXPECT_EQ(Contents(full), QByteArray("kept\r\n"));
    const struct
    {
        std::function<void()> Write;
        const char* Message;
    } writes[] = {
        {[&] { b.OutputField(QStringLiteral("x")); }, "TExportFile.OutputField: FFileStream is nil"},
        {[&] { b.OutputCommaField(1, TExportTerminator::Comma, false); },
         "TExportFile.OutputCommaField: FFileStream is nil"},
        {[&] { b.Terminate(); }, "TExportFile.Terminate: FFileStream is nil"},
    };
    for (const auto& w : writes) {
        try {
            w.Write();
            ADD_FAILURE() << w.Message;
        } catch (const EAssertionFailed& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(w.Message));
        }
    }
    EXPECT_EQ(Contents(full), QByteArray("kept\r\n")) << "nothing written after closing";
}
