/*
 * Converts between UTF-16 text and Windows-1252 bytes. Both directions share one table for
 * 0x80-0x9F and copy the other codes up to 0xFF unchanged.
 */
#include "vcl/CodePage1252.h"

namespace {

// The characters of 0x80-0x9F; 0 where the code page leaves the byte undefined.
constexpr char16_t High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                               0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                               0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

QByteArray ToCodePage1252(const QString& AText, char AReplacement)
{
    QByteArray out;
    out.reserve(AText.size());
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const char16_t u = AText.at(i).unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
            continue;
        }
        char mapped = AReplacement;
        // The table index is the byte's offset from 0x80: the euro sign, at index 0, becomes 0x80.
        // The control characters U+0080-U+009F match no entry and are replaced.
        for (int b = 0; b < 32; ++b)
            if (High[b] != 0 && High[b] == u)
                mapped = char(0x80 + b);
        // A character beyond the basic plane is one replacement, not two.
        if (AText.at(i).isHighSurrogate() && i + 1 < AText.size() && AText.at(i + 1).isLowSurrogate())
            ++i;
        out.append(mapped);
    }
    return out;
}

QString FromCodePage1252(const QByteArray& ABytes)
{
    QString out;
    out.reserve(ABytes.size());
    for (char c : ABytes) {
        const uchar b = uchar(c);
        // An undefined byte such as 0x81 becomes U+0081, which ToCodePage1252 does not turn back
        // into 0x81.
        out.append(b >= 0x80 && b < 0xA0 && High[b - 0x80] != 0 ? QChar(High[b - 0x80]) : QChar(b));
    }
    return out;
}
