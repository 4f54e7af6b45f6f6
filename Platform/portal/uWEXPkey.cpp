/*
 * Turns record keys into text that fits a portal URL and back, and derives the portal's password
 * hash. Encoding and decoding share one escape table and one matcher, so both agree on what counts
 * as an escape. A suffix is joined to an encoded key by the first "_", which is also where
 * splitting cuts. No state is kept between calls.
 */
#include "portal/uWEXPkey.h"

#include <QCryptographicHash>
#include <QStringList>

namespace {

struct TEscape
{
    QChar Char;
    const char* Word; // written as "-" + Word + "-"
};

const TEscape Escapes[] = {{u'#', "hash"},  {u'.', "dot"},    {u'/', "fslash"}, {u'&', "amp"},
                           {u' ', "blank"}, {u'_', "uscore"}, {u'-', "dash"}};

const char* WordOf(QChar AChar)
{
    for (const TEscape& e : Escapes)
        if (e.Char == AChar)
            return e.Word;
    return nullptr;
}

// The escape that AText holds at APos ("-word-"), or nullptr.
const TEscape* EscapeAt(const QString& AText, qsizetype APos)
{
    for (const TEscape& e : Escapes) {
        // The closing "-" belongs to the match, so at most one entry fits at a position and the
        // table order does not matter.
        const QString token = u'-' + QLatin1String(e.Word) + u'-';
        if (QStringView(AText).mid(APos).startsWith(token))
            return &e;
    }
    return nullptr;
}

} // namespace

QString TWEXPkey::EncodePkey(const QString& AKey)
{
    // Built from the end, so that a literal "-" sees the text that follows it as the
    // decoder will.
    QString out;
    for (qsizetype i = AKey.size() - 1; i >= 0; --i) {
        const QChar c = AKey[i];
        if (i == 0 && c == u'#') {
            out.prepend(QStringLiteral("HASH-"));
        } else if (c == u'-') {
            // With the key "A-dot-B", out already holds "dot-B" here, so the "-" becomes "-dash-"
            // and the result is "A-dash-dot-B".
            out.prepend(EscapeAt(u'-' + out, 0) ? QStringLiteral("-dash-") : QStringLiteral("-"));
        } else if (const char* word = WordOf(c)) {
            out.prepend(u'-' + QLatin1String(word) + u'-');
        } else {
            out.prepend(c);
        }
    }
    // DecodePkey tests for "HASH-" before anything else, so "HASH.1" encoded as "HASH-dot-1" would
    // come back as "#dot-1".
    if (!AKey.startsWith(u'#') && out.startsWith(QLatin1String("HASH-")))
        throw EWEXPkey(QStringLiteral("The key %1 has no portal form").arg(AKey));
    return out;
}

QString TWEXPkey::EncodePkeyWithSuffix(const QString& AKey, const QString& ASuffix)
{
    // The suffix goes in raw and may hold "_" itself: "A_B" with "C_D" gives "A-uscore-B_C_D",
    // which SplitPkey cuts after "B".
    return EncodePkey(AKey) + u'_' + ASuffix;
}

QString TWEXPkey::DecodePkey(const QString& AText)
{
    QString key;
    qsizetype i = 0;
    if (AText.startsWith(QLatin1String("HASH-"))) {
        key += u'#';
        i = 5;
    }
    while (i < AText.size()) {
        if (const TEscape* e = AText[i] == u'-' ? EscapeAt(AText, i) : nullptr) {
            key += e->Char;
            // Skips the word and both hyphens, five characters for "-dot-", so an unescaped "-" is
            // never read again as the start of another word.
            i += qsizetype(qstrlen(e->Word)) + 2;
        } else {
            key += AText[i++];
        }
    }
    return key;
}

TDecodedWEXPkey TWEXPkey::SplitPkey(const QString& AText)
{
    const qsizetype sep = AText.indexOf(u'_');
    if (sep < 0)
        return {AText, QString()};
    return {DecodePkey(AText.left(sep)), AText.mid(sep + 1)};
}

QString WEXHashPassword(const QString& AText)
{
    // Cutting comes before removing: hyphens shorten the prefix instead of drawing in later
    // characters, so "ab-cd" is hashed as "abcdab-cd".
    const QString prefix = AText.left(20).remove(u'-');
    return QString::fromLatin1(
        QCryptographicHash::hash((prefix + AText).toUtf8(), QCryptographicHash::Sha512).toHex().toUpper());
}
