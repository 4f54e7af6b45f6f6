/*
 * Converts between dotted text and four numbers; Parse gives a version only when all four parts
 * pass.
 */
#include "Common/qmVersion.h"

#include <QStringList>

std::optional<TVersionNumber> TVersionNumber::Parse(const QString& AText)
{
    const QStringList parts = AText.trimmed().split(u'.');
    if (parts.size() != 4)
        return std::nullopt;
    TVersionNumber version;
    for (int i = 0; i < 4; ++i) {
        const QString& part = parts[i];
        // Nine digits fit quint32, as 999999999 is below 4294967295; longer parts are refused,
        // even with leading zeros.
        if (part.isEmpty() || part.size() > 9)
            return std::nullopt;
        for (QChar c : part)
            if (c < u'0' || c > u'9')
                return std::nullopt;
        version.m_parts[size_t(i)] = part.toUInt();
    }
    return version;
}

QString TVersionNumber::ToString() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(m_parts[0]).arg(m_parts[1]).arg(m_parts[2]).arg(m_parts[3]);
}
