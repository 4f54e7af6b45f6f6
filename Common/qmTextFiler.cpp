/*
 * Reads one file at a time and hands it out as decoded lines. Open must succeed before ReadLine or
 * Eof, which both go through CheckOpen and throw EInOutError otherwise.
 */
#include "Common/qmTextFiler.h"

#include "Common/qmExceptions.h"

#include <QFileInfo>
#include <QStringDecoder>

TqmTextFiler::TqmTextFiler(TComponent* AOwner) : TqmFiler(AOwner) {}

TqmTextFiler::~TqmTextFiler() = default;

void TqmTextFiler::Open(const QString& AFileName)
{
    if (!QFileInfo::exists(AFileName))
        throw EqmFiler(QStringLiteral("File \"") + AFileName + QStringLiteral("\" does not exist"));
    // Opening again drops the current file first, as QFile takes a new name only while closed.
    if (m_file.isOpen())
        m_file.close();
    m_file.setFileName(AFileName);
    if (!m_file.open(QIODevice::ReadOnly))
        throw EInOutError(m_file.errorString());
}

void TqmTextFiler::CheckOpen() const
{
    if (!m_file.isOpen())
        throw EInOutError(QStringLiteral("File not open"));
}

QString TqmTextFiler::ReadLine()
{
    CheckOpen();
    if (m_file.atEnd())
        return QStringLiteral("EndOfFile");
    QByteArray line = m_file.readLine();
    if (line.isEmpty() && m_file.error() != QFileDevice::NoError)
        throw EInOutError(m_file.errorString());
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    // Stateless makes a sequence cut off at the end of the line an error too, so a lone final byte
    // E9 leads to Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(line);
    if (utf8.hasError())
        return QString::fromLatin1(line);
    return text;
}

bool TqmTextFiler::Eof()
{
    CheckOpen();
    return m_file.atEnd();
}

void TqmTextFiler::Close()
{
    m_file.close();
}
