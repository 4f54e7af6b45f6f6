/*
 * Checks the CSV output of the memory table and of TCsvWriter from two sides: Python's csv module
 * reads the bytes as an independent reader, and LoadFromCSV reads them back into a second table.
 * NamesTable fills a table, SaveCsv turns it into bytes, and RowsReadBack passes those bytes
 * through a temporary file to Python and returns the parsed rows. The cases cover text beyond
 * ASCII, quotes and line breaks inside values, the guard on formula-like text, and the choice
 * between UTF-8 and Windows-1252.
 */
#include "memtable/CsvWriter.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "memtable/kbmStreamFormat.h"

#include "ExternalReader.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Python's csv module reads the file as a spreadsheet import would: the rows as JSON.
const char* const ReadCsv = R"(
import csv, json, sys
with open(sys.argv[1], encoding=sys.argv[2], newline="") as f:
    print(json.dumps(list(csv.reader(f))))
)";

// Returns one array per CSV line, header included, or an empty array when the file cannot be
// written or the output is not JSON. AError is set only when the script exits with a code other
// than 0, so callers assert the row count and print AError with it.
QJsonArray RowsReadBack(const QByteArray& AFile, const char* AEncoding, QString& AError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(AFile) != AFile.size())
        return {};
    // QFile buffers its writes, so the file has to be closed before another process can read all
    // of it.
    f.close();
    const TExternalRun run = RunPython(QString::fromLatin1(ReadCsv), {path, QString::fromLatin1(AEncoding)});
    if (run.ExitCode != 0)
        AError = QString::fromUtf8(run.Output);
    return QJsonDocument::fromJson(run.Output).array();
}

const QStringList Names = {
    QStringLiteral("Łódź Wypożyczalnia"), QStringLiteral("Αθήνα Ενοικιάσεις"), QStringLiteral("東京レンタカー"),
    QStringLiteral("🚗 Émile Zoë"),        QStringLiteral("€ 12,50 \"net\""),   QStringLiteral("line one\r\nline two"),
};

// What a spreadsheet would run as a formula, and texts that only look near one.
const struct
{
    const char* Value;
    bool Guarded;
} Formulas[] = {
    {"=HYPERLINK(\"http://evil.example\",\"Click\")", true},
    {"+44 1632 960000", true},
    {"-2+3", true},
    {"@SUM(A1:A9)", true},
    {"\tTabbed", true},
    {"\rCarriage", true},
    {"'quoted already", false},
    {"plain = text", false},
    {"", false},
};

// Fills the caller's table and returns its address, so a call can be nested inside SaveCsv. Each
// row carries the negative numbers -5 and -2.5, whose leading minus would look like a formula if
// numbers were treated as text.
TkbmMemTable* NamesTable(TkbmMemTable& ATable, const QStringList& AValues)
{
    ATable.FieldDefs().Add(QStringLiteral("NAME"), ftString, 100);
    ATable.FieldDefs().Add(QStringLiteral("CHANGE"), ftInteger);
    ATable.FieldDefs().Add(QStringLiteral("NET"), ftFloat);
    ATable.Open();
    for (const QString& v : AValues)
        ATable.AppendRecord({v, -5, -2.5});
    return &ATable;
}

// The second argument of SaveToCSV asks for the header line, which is why every row index in the
// tests is shifted by one.
QByteArray SaveCsv(TkbmMemTable& ATable, TCsvEncoding AEncoding = TCsvEncoding::Utf8)
{
    QByteArray data;
    QBuffer out(&data);
    out.open(QIODevice::WriteOnly);
    ATable.SaveToCSV(out, true, AEncoding);
    return data;
}

} // namespace

TEST(CsvWriterTest, NamesOfEveryScriptComeBackWholeThroughPythonsCsvModule)
{
    // Without Python or its csv module the test is skipped, not failed.
    const QString missing = MissingPythonModules({QStringLiteral("csv")});
    if (!missing.isEmpty())
        GTEST_SKIP() << qPrintable(missing);
    TkbmMemTable table;
    const QByteArray file = SaveCsv(*NamesTable(table, Names));
    EXPECT_TRUE(file.startsWith("\xEF\xBB\xBF")) << "a byte-order mark, so that spreadsheets read UTF-8";
    QString error;
    const QJsonArray rows = RowsReadBack(file, "utf-8-sig", error);
    ASSERT_EQ(rows.size(), Names.size() + 1) << qPrintable(error);
    EXPECT_EQ(rows[0].toArray(), (QJsonArray{QStringLiteral("NAME"), QStringLiteral("CHANGE"), QStringLiteral("NET")}));
    for (int i = 0; i < Names.size(); ++i)
        EXPECT_EQ(rows[i + 1].toArray()[0].toString(), Names[i]);

    // The memory table reads its own file back the same.
    TkbmMemTable back;
    // The file carries column names but no types or sizes, so the reading table needs its
    // definitions before it is opened and loaded.
    back.FieldDefs().Assign(table.FieldDefs());
    back.Open();
    // QBuffer only takes a pointer to a non-const array. Opening it read-only keeps the shared
    // bytes unchanged.
    QBuffer in(const_cast<QByteArray*>(&file));
    in.open(QIODevice::ReadOnly);
    back.LoadFromCSV(in);
    ASSERT_EQ(back.RecordCount(), Names.size());
    back.First();
    for (const QString& name : Names) {
        EXPECT_EQ(back.FieldByName(QStringLiteral("NAME"))->AsString(), name);
        back.Next();
    }
}

TEST(CsvWriterTest, TextThatASpreadsheetWouldRunIsGuardedAndNumbersAreNot)
{
    const QString missing = MissingPythonModules({QStringLiteral("csv")});
    if (!missing.isEmpty())
        GTEST_SKIP() << qPrintable(missing);
    QStringList values;
    for (const auto& f : Formulas)
        values << QString::fromLatin1(f.Value);
    TkbmMemTable table;
    QString error;
    const QJsonArray rows = RowsReadBack(SaveCsv(*NamesTable(table, values)), "utf-8-sig", error);
    ASSERT_EQ(rows.size(), values.size() + 1) << qPrintable(error);
    for (int i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(Formulas[i].Value);
        const QJsonArray row = rows[i + 1].toArray();
        // The guard is one apostrophe in front of the text: "-2+3" comes back as "'-2+3", while
        // "'quoted already" gets no second apostrophe and the empty text stays empty.
        EXPECT_EQ(row[0].toString(), (Formulas[i].Guarded ? QStringLiteral("'") : QString()) + values[i]);
        EXPECT_EQ(row[1].toString(), QStringLiteral("-5")) << "a number stays a number";
        EXPECT_EQ(row[2].toString(), QStringLiteral("-2.5"));
    }

    // A file only the program reads back may keep its texts as they are.
    TCsvWriter::TOptions options;
    options.FormulaGuard = false;
    TCsvWriter writer(options);
    writer.AddLine({QStringLiteral("=1+1"), QStringLiteral("-x")});
    // The expected bytes also show that AddLine, with the other options at their defaults, puts no
    // quotes around these values and still writes the byte-order mark.
    EXPECT_EQ(writer.Bytes(), QByteArray("\xEF\xBB\xBF=1+1,-x\r\n"));
}

TEST(CsvWriterTest, TheOldCodePageIsASettingAndBothAreReadBack)
{
    EXPECT_EQ(TCsvWriter::EncodingFromName(QStringLiteral("windows-1252")), TCsvEncoding::CodePage1252);
    EXPECT_EQ(TCsvWriter::EncodingFromName(QStringLiteral("1252")), TCsvEncoding::CodePage1252);
    EXPECT_EQ(TCsvWriter::EncodingFromName(QStringLiteral("UTF-8")), TCsvEncoding::Utf8);
    EXPECT_EQ(TCsvWriter::EncodingFromName(QString()), TCsvEncoding::Utf8);

    TkbmMemTable table;
    const QByteArray old =
        SaveCsv(*NamesTable(table, {QStringLiteral("€ 5 – café"), QStringLiteral("Łódź")}), TCsvEncoding::CodePage1252);
    EXPECT_FALSE(old.startsWith("\xEF\xBB\xBF"));
    // In Windows-1252 the euro sign is 0x80, the en dash 0x96 and the accented e 0xE9, one byte
    // each.
    EXPECT_TRUE(old.contains("\"\x80 5 \x96 caf\xE9\"")) << old.toHex().constData();
    // The literal is split after \xF3 because the following d is a hex digit and would otherwise
    // be read as part of the escape.
    EXPECT_TRUE(
        old.contains("\"?\xF3"
                     "d?\""))
        << "what the code page lacks is a question mark";

    // Both files, and one of an earlier version without a mark, load into the memory table.
    for (const QByteArray& file : {old, SaveCsv(table)}) {
        TkbmMemTable back;
        back.FieldDefs().Assign(table.FieldDefs());
        back.Open();
        QBuffer in(const_cast<QByteArray*>(&file));
        in.open(QIODevice::ReadOnly);
        back.LoadFromCSV(in);
        back.First();
        // Only the first row is compared, since the second one lost two of its letters to question
        // marks in the Windows-1252 file.
        EXPECT_EQ(back.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("€ 5 – café"));
    }
}
