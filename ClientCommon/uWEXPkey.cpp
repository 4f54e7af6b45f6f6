/*
 * Rewrites record keys for use in portal addresses, splits them again and computes the portal's
 * password hash.
 */
#include "uWEXPkey.h"

#include <QCryptographicHash>
#include <QStringList>

QString TWEXPkey::EncodePkey(const QString& AKey)
{
    QString key = AKey;
    // Has to come before the general replacement, which would make "-hash-" of a leading "#" too:
    // "#12.3" becomes "HASH-12-dot-3".
    if (key.startsWith(u'#'))
        key = QStringLiteral("HASH-") + key.mid(1);
    key.replace(u'#', QStringLiteral("-hash-"));
    key.replace(u'.', QStringLiteral("-dot-"));
    key.replace(u'/', QStringLiteral("-fslash-"));
    key.remove(u'&');
    key.remove(u' ');
    return key;
}

QString TWEXPkey::EncodePkeyWithSuffix(const QString& AKey, const QString& ASuffix)
{
    return EncodePkey(AKey) + u'_' + ASuffix;
}

TDecodedWEXPkey TWEXPkey::SplitPkey(const QString& AText)
{
    if (!AText.contains(u'_'))
        return {AText, QString()};
    const QStringList parts = AText.split(u'_');
    QString key = parts.first();
    const qsizetype hash = key.indexOf(QLatin1String("HASH-"));
    if (hash >= 0)
        key.replace(hash, 5, QStringLiteral("#"));
    // "HASH-12_A_B" gives the key "#12" and the suffix "A_B".
    return {key, parts.mid(1).join(u'_')};
}

QString WEXHashPassword(const QString& AText)
{
    // Cut to 20 characters first, then stripped: "ab-cd" is hashed as "abcdab-cd".
    const QString prefix = AText.left(20).remove(u'-');
    return QString::fromLatin1(
        QCryptographicHash::hash((prefix + AText).toUtf8(), QCryptographicHash::Sha512).toHex().toUpper());
}
