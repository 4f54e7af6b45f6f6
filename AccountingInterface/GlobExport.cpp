/*
 * Writes delimited text to a file one value at a time. The public output methods all end in Write,
 * which quotes or cleans the value, adds the terminator and checks that everything was written.
 * The file is open from construction until DeleteIfEmpty or destruction.
 */
#include "AccountingInterface/GlobExport.h"

#include "Common/uQuorvelApplication.h"
#include "vcl/NumberFormat.h"
#include "vcl/Exceptions.h"

#include <QFile>

TExportFile::TExportFile(const QString& AFileName, bool AQuoteValues, bool AAppend)
    : m_file(std::make_unique<QFile>(AFileName)), m_fileName(AFileName), m_quoteValues(AQuoteValues)
{
    // Appending needs both the flag and an existing file; in the other cases the file is created
    // or emptied.
    const QIODevice::OpenMode mode = AAppend && QFile::exists(AFileName) ? QIODevice::ReadWrite | QIODevice::Append
                                                                         : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!m_file->open(mode))
        throw EFileStreamError(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, m_file->errorString()));
}

TExportFile::~TExportFile() = default;

void TExportFile::Write(const QString& AOperation, const QString& AValue, TExportTerminator ATerminator, bool AQuoted)
{
    if (!m_file)
        throw EAssertionFailed(QStringLiteral("TExportFile.%1: FFileStream is nil").arg(AOperation));
    QString text = AValue;
    // Quoted values keep their commas and double their quotes, so 6" pipe is written as "6""
    // pipe". Unquoted ones get a space for each comma, which would otherwise split the field.
    if (AQuoted)
        text = QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    else
        text.replace(QLatin1Char(','), QLatin1Char(' '));
    if (ATerminator == TExportTerminator::Comma)
        text += QLatin1Char(',');
    else if (ATerminator == TExportTerminator::LineEnd)
        text += QStringLiteral("\r\n");
    const QByteArray bytes = text.toLatin1();
    if (m_file->write(bytes) != bytes.size())
        throw EInOutError(QStringLiteral("Cannot write to \"%1\". %2").arg(m_fileName, m_file->errorString()));
}

void TExportFile::OutputField(const QString& AValue, TExportTerminator ATerminator)
{
    Write(QStringLiteral("OutputField"), AValue, ATerminator, m_quoteValues);
}

void TExportFile::OutputCommaField(const QString& AValue, TExportTerminator ATerminator, bool AQuoted)
{
    Write(QStringLiteral("OutputCommaField"), AValue, ATerminator, AQuoted);
}

void TExportFile::OutputCommaField(int AValue, TExportTerminator ATerminator, bool AQuoted)
{
    OutputCommaField(QString::number(AValue), ATerminator, AQuoted);
}

void TExportFile::OutputCommaField(Currency AValue, TExportTerminator ATerminator, bool AQuoted)
{
    OutputCommaField(CurrToStr(AValue), ATerminator, AQuoted);
}

void TExportFile::Terminate()
{
    // Passed as unquoted, because a quoted empty value would put "" before the line end.
    Write(QStringLiteral("Terminate"), QString(), TExportTerminator::LineEnd, false);
}

void TExportFile::DeleteIfEmpty()
{
    if (!m_file)
        return;
    // The size includes content from before an append, so an older file with text in it is kept
    // even if this run wrote nothing. It is read before the reset, which closes the file ahead of
    // its removal.
    const bool empty = m_file->size() == 0;
    m_file.reset();
    if (empty)
        QFile::remove(m_fileName);
}
