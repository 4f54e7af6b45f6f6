#pragma once

#include <QByteArray>
#include <QVariant>

// The wire encoding of a Variant tree. Every kind that vcl/Variants.h keeps apart keeps its
// own tag, so a value decodes to exactly the QVariant type it was encoded from: Unassigned
// and Null, each integer width, single and double, Currency, TDateTime, string, boolean,
// arrays (nested) and byte arrays. Multi-byte numbers are big-endian; strings are UTF-8.
class TMWVariantCodec
{
public:
    static constexpr int MaxDepth = 64;

    // Raises EVariantTypeCastError for a QVariant of a type outside the Variant mapping.
    static QByteArray Encode(const QVariant& value);
    static void EncodeTo(QByteArray& out, const QVariant& value);

    // Raises EMWProtocolError on truncated, malformed or too deeply nested input, and on
    // bytes left over after the value.
    static QVariant Decode(const QByteArray& data);
    // Decodes one value at 'pos' and moves 'pos' past it; bytes may follow.
    static QVariant DecodeNext(const QByteArray& data, qsizetype& pos);
};
