#include "memtable/FoldedKeys.h"

#include <QChar>
#include <QtEndian>

#include <algorithm>
#include <cstring>

void TFoldedKeys::Reserve(size_t texts, size_t units)
{
    m_spans.reserve(texts);
    m_units.reserve(units);
}

int TFoldedKeys::Add(QLatin1String ascii)
{
    const size_t n = size_t(ascii.size());
    const char* in = ascii.data();
    const size_t offset = m_units.size();
    m_units.resize(offset + n);
    char16_t* out = m_units.data() + offset;
    for (size_t i = 0; i < n; ++i) {
        const char c = in[i];
        *out++ = qToBigEndian(char16_t(c >= 'A' && c <= 'Z' ? c + 32 : c));
    }
    m_spans.push_back({quint32(offset), quint32(n)});
    return int(m_spans.size()) - 1;
}

int TFoldedKeys::Add(QStringView text)
{
    // Code point by code point, as the case-insensitive compare folds.
    const qsizetype n = text.size();
    const char16_t* in = reinterpret_cast<const char16_t*>(text.utf16());
    const size_t offset = m_units.size();
    m_units.resize(offset + size_t(n));
    char16_t* out = m_units.data() + offset;
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t u = in[i];
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(char16_t(u), in[i + 1]));
            *out++ = qToBigEndian(char16_t(QChar::highSurrogate(folded)));
            *out++ = qToBigEndian(char16_t(QChar::lowSurrogate(folded)));
            ++i;
            continue;
        }
        *out++ = qToBigEndian(char16_t(QChar::toCaseFolded(u)));
    }
    m_spans.push_back({quint32(offset), quint32(n)});
    return int(m_spans.size()) - 1;
}

int TFoldedKeys::AddNull()
{
    m_spans.push_back({0, NullLength});
    return int(m_spans.size()) - 1;
}

int TFoldedKeys::Compare(int a, int b) const
{
    const Span sa = m_spans[size_t(a)];
    const Span sb = m_spans[size_t(b)];
    if (sa.length == NullLength || sb.length == NullLength)
        return sa.length == sb.length ? 0 : (sa.length == NullLength ? -1 : 1);
    const int c = std::memcmp(m_units.data() + sa.offset, m_units.data() + sb.offset,
                              std::min(sa.length, sb.length) * sizeof(char16_t));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return sa.length == sb.length ? 0 : (sa.length < sb.length ? -1 : 1);
}
