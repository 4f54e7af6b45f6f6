/*
 * Reads a comma-separated balance file into the table of the base class, has it sent, then writes
 * a stamp line at the top of the same file. The file name chosen in ReadBalanceFile is kept in
 * m_fileName, which MarkFileProcessed needs, so reading has to come first. That stamp is what the
 * next reading looks for in the first value of the first line to refuse the file.
 */
#include "AccountingInterface/UdmAccountBalanceSageLine100.h"

#include "Common/uQVExceptions.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Dialogs.h"
#include "vcl/CodePage1252.h"
#include "vcl/DateTime.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/NumberFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QChar EndOfFile(26);

// The file's lines, CR LF or LF ended, in the accounting package's code page.
QStringList FileLines(const QByteArray& ABytes)
{
    QStringList lines = FromCodePage1252(ABytes).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // The break after the last line opens no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool EndsTheReading(const QString& AFirstValue)
{
    // The value is tested untrimmed: an empty one ends the reading, while one of blanks only
    // passes here and is then skipped by AppendLine.
    return AFirstValue.isEmpty() || AFirstValue == QString(EndOfFile);
}

} // namespace

QStringList TdmAccountBalanceSageLine100::LineValues(const QString& ALine)
{
    QStringList values;
    QString rest = ALine;
    // Three values come out of any line, so callers may index 0 to 2 unchecked. "A1,20,30,40"
    // gives A1, 20 and 30, and the rest is dropped; "A1,20" gives A1, 20 and 20, because the
    // remainder is not used up.
    for (int i = 0; i < 3; ++i) {
        const int comma = rest.indexOf(QLatin1Char(','));
        if (comma < 0) {
            values << rest;
            continue;
        }
        values << rest.left(comma);
        rest = rest.mid(comma + 1);
    }
    return values;
}

void TdmAccountBalanceSageLine100::ImportAccountBalances()
{
    // An exception here, such as a cancelled chooser, leaves the file unsent and unmarked.
    ReadBalanceFile();
    SendAccountBalances();
    // Only balances that reached the server make the file unimportable.
    MarkFileProcessed();
}

void TdmAccountBalanceSageLine100::ReadBalanceFile()
{
    TFileDialogRequest request;
    request.Filter = QStringLiteral("Text files|*.CSV;*.TXT;");
    m_fileName = PromptForFileName(request);
    if (m_fileName.isEmpty())
        throw EQVException(QStringLiteral("No File Selected"));
    QFile file(m_fileName);
    if (!QFileInfo(m_fileName).isFile() || !file.open(QIODevice::ReadOnly))
        throw EQVException(QStringLiteral("File does not exist"));
    const QStringList lines = FileLines(file.readAll());
    file.close();
    if (!lines.isEmpty()) {
        const QString first = LineValues(lines.first()).first();
        if (first.contains(QLatin1String("Processed")))
            throw EQVException(QStringLiteral("File has already been processed. ") + first);
    }
    for (const QString& line : lines) {
        const QStringList values = LineValues(line);
        if (EndsTheReading(values.first()))
            break;
        // The try sits inside the loop so that a refused line costs only itself and the next line
        // is still read.
        try {
            AppendLine(values);
        } catch (const Exception& e) {
            MessageDlg(e.Message(), mtError, {mbOK});
        }
    }
}

void TdmAccountBalanceSageLine100::AppendLine(const QStringList& AValues)
{
    const QString reference = AValues[0].trimmed();
    if (reference.isEmpty())
        return;
    // An amount that is no number would overwrite the account with 0: the line is refused.
    auto amount = [&reference](const QString& AText, const char* AWhat) {
        Currency value;
        if (!TryStrToCurr(AText.trimmed(), value))
            throw EQVException(QStringLiteral("Account %1: the %2 \"%3\" is not a number. The line is skipped.")
                                   .arg(reference, QLatin1String(AWhat), AText));
        return value;
    };
    // Both amounts are parsed before Append, so a refused line never opens a row in the table.
    const Currency balance = amount(AValues[1], "balance");
    const Currency limit = amount(AValues[2], "credit limit");
    TkbmMemTable* table = mtAccData();
    table->Append();
    try {
        table->FieldByName(QStringLiteral("Name"))->SetAsString(reference);
        table->FieldByName(QStringLiteral("Limit"))->SetAsCurrency(limit);
        table->FieldByName(QStringLiteral("Balance"))->SetAsCurrency(balance);
        table->Post();
    } catch (...) {
        // Drops the half-filled row, so it is neither kept nor in the way of the next line's
        // Append.
        table->Cancel();
        throw;
    }
}

void TdmAccountBalanceSageLine100::MarkFileProcessed()
{
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EQVException(QStringLiteral("Unable to mark \"%1\" as processed: %2").arg(m_fileName, file.errorString()));
    const QByteArray content = file.readAll();
    file.close();
    const TDateTime now = Now();
    const QString stamp = QStringLiteral("Processed at ") + DateToStr(now) + QLatin1Char(' ') + TimeToStr(now);
    // QSaveFile writes to a temporary file and replaces the original only in commit, so a failed
    // write leaves the balance file as it was.
    QSaveFile out(m_fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(ToCodePage1252(stamp) + "\r\n") < 0 || out.write(content) < 0
        || !out.commit())
        throw EQVException(QStringLiteral("Unable to mark \"%1\" as processed: %2").arg(m_fileName, out.errorString()));
}
