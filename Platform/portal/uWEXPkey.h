#pragma once

#include "vcl/Exceptions.h"

#include <QString>

// A key the portal's key form cannot carry without loss.
VCL_DECLARE_EXCEPTION(EWEXPkey, Exception)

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
    // A leading "#" becomes "HASH-", every other "#" "-hash-", "." "-dot-", "/" "-fslash-",
    // "&" "-amp-", a blank "-blank-" and "_" "-uscore-", so that DecodePkey gives the key
    // back and the suffix stays the only "_". A "-" the decoder would read as the start of
    // one of these words is written "-dash-". EWEXPkey for a key that itself begins with
    // "HASH" followed by one of these characters (it would read back as "#").
    static QString EncodePkey(const QString& AKey);
    static QString EncodePkeyWithSuffix(const QString& AKey, const QString& ASuffix);
    // The inverse of EncodePkey.
    static QString DecodePkey(const QString& AText);
    // Without "_": the text whole. Otherwise the key part before the first "_", decoded, and
    // the rest as the suffix.
    static TDecodedWEXPkey SplitPkey(const QString& AText);
};

// The portal's hash used as a basic-authentication password: SHA-512 over (the first 20
// characters of the text with every "-" removed) followed by the text, as 128 upper-case
// hexadecimal characters.
QString WEXHashPassword(const QString& AText);
