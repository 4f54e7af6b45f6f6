#pragma once

#include <QString>

// A portal key split into the record key and its suffix (usually the company id).
struct TDecodedWEXPkey
{
    QString Pkey;
    QString Suffix;
};

// Record keys in the portal's URL-safe form.
class TWEXPkey
{
public:
    // A leading "#" becomes "HASH-", every other "#" "-hash-", "." "-dot-", "/" "-fslash-";
    // "&" and blanks are removed.
    static QString EncodePkey(const QString& AKey);
    static QString EncodePkeyWithSuffix(const QString& AKey, const QString& ASuffix);
    // Without "_": the text whole. Otherwise the first part (its first "HASH-" back to "#")
    // and the rest joined with "_".
    static TDecodedWEXPkey SplitPkey(const QString& AText);
};

// The portal's hash of a company id, its basic-authentication password: SHA-512 over (the
// first 20 characters of the text with every "-" removed) followed by the text, as 128
// upper-case hexadecimal characters.
QString WEXHashPassword(const QString& AText);
