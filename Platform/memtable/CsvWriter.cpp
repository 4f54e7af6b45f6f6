/*
 * Builds CSV text in memory line by line and turns it into bytes at the end. AddLine passes each
 * value through Field, which guards and quotes it, and appends it to m_text; Bytes then encodes
 * the whole text. DecodeFile goes the other way and decides by the byte-order mark that Bytes
 * writes for UTF-8.
 */
#include "memtable/CsvWriter.h"

#include "vcl/CodePage1252.h"

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");

bool LooksLikeFormula(const QString& AValue)
{
    if (AValue.isEmpty())
        return false;
    const QChar c = AValue.front();
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

} // namespace

QString TCsvWriter::Field(const QString& AValue, bool AText) const
{
    // The number -5 starts like a formula, so it stays unguarded only when its AText entry is
    // false.
    const bool guarded = m_options.FormulaGuard && AText && LooksLikeFormula(AValue);
    const QString value = guarded ? u'\'' + AValue : AValue;
    // A guarded value is quoted as well: =1+1 becomes "'=1+1". An inner quote is doubled below, so
    // a"b becomes "a""b".
    const bool quoted = m_options.QuoteAll || guarded || value.contains(m_options.Separator)
                        || value.contains(m_options.Quote) || value.contains(u'\n') || value.contains(u'\r');
    if (!quoted)
        return value;
    QString out;
    out.reserve(value.size() + 2);
    out += m_options.Quote;
    for (QChar c : value) {
        if (c == m_options.Quote)
            out += c;
        out += c;
    }
    out += m_options.Quote;
    return out;
}

void TCsvWriter::AddLine(const QStringList& AValues, const QList<bool>& AText)
{
    for (qsizetype i = 0; i < AValues.size(); ++i) {
        if (i > 0)
            m_text += m_options.Separator;
        m_text += Field(AValues[i], i >= AText.size() || AText[i]);
    }
    m_text += QStringLiteral("\r\n");
}

QByteArray TCsvWriter::Bytes() const
{
    if (m_options.Encoding == TCsvEncoding::CodePage1252)
        return ToCodePage1252(m_text);
    return Utf8Bom + m_text.toUtf8();
}

TCsvEncoding TCsvWriter::EncodingFromName(const QString& AName)
{
    const QString name = AName.trimmed().toUpper();
    return name == QLatin1String("WINDOWS-1252") || name == QLatin1String("1252") || name == QLatin1String("CP1252")
               ? TCsvEncoding::CodePage1252
               : TCsvEncoding::Utf8;
}

QString TCsvWriter::DecodeFile(const QByteArray& ABytes)
{
    if (ABytes.startsWith(Utf8Bom))
        return QString::fromUtf8(ABytes.mid(Utf8Bom.size()));
    return FromCodePage1252(ABytes);
}
