/*
 * Writes a Variant tree as bytes and reads it back. Each value is one tag byte followed by its
 * content: fixed-width numbers directly, strings and byte arrays after a four-byte length, arrays
 * after a four-byte count and then element by element. encode and decode mirror each other case by
 * case, so a new type needs a tag and a branch in both. On the way in, Reader does the bounds
 * checking, and a shared depth limit stops the recursion on both sides.
 */
#include "middleware/mwVariantCodec.h"

#include "middleware/mwExceptions.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QStringEncoder>
#include <QVariantList>
#include <QtEndian>
#include <cstring>

namespace {

// These numbers are what travels, so changing one breaks the exchange with a peer that still uses
// the old value.
enum Tag : quint8 {
    TagEmpty = 0,
    TagNull = 1,
    TagSmallint = 2,
    TagInteger = 3,
    TagSingle = 4,
    TagDouble = 5,
    TagCurrency = 6,
    TagDate = 7,
    TagString = 8,
    TagBoolean = 11,
    TagShortInt = 16,
    TagByte = 17,
    TagWord = 18,
    TagLongWord = 19,
    TagInt64 = 20,
    TagArray = 0x20,
    TagByteArray = 0x21,
};

template <typename T>
void put(QByteArray& out, T value)
{
    // Grown in place: an append of a few bytes goes through the byte array's general insert.
    const qsizetype at = out.size();
    out.resize(at + qsizetype(sizeof(T)));
    qToBigEndian(value, out.data() + at);
}

// The bit pattern is sent as an integer, which gives it the same byte order as other numbers and
// keeps the value exact.
void putDouble(QByteArray& out, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    put<quint64>(out, bits);
}

void putFloat(QByteArray& out, float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    put<quint32>(out, bits);
}

// The test comes before the cast to 32 bits, which would otherwise cut a larger length silently.
void putLength(QByteArray& out, qsizetype n)
{
    if (n > 0x7FFFFFFF)
        throw EMWProtocolError(QStringLiteral("Value too large to encode"));
    put<quint32>(out, quint32(n));
}

// Appends the value to what out already holds. When an element of a list raises, the bytes written
// before it stay in out, so the caller must discard them.
void encode(QByteArray& out, const QVariant& v, int depth)
{
    // The outermost value has depth 0, so a value inside 64 nested lists still passes and one
    // inside 65 is refused. decode applies the same limit.
    if (depth > TMWVariantCodec::MaxDepth)
        throw EMWProtocolError(QStringLiteral("Variant nested too deeply"));
    const int id = v.metaType().id();
    if (!v.isValid()) {
        out.append(char(TagEmpty));
        return;
    }
    if (id == QMetaType::Nullptr) {
        out.append(char(TagNull));
        return;
    }
    // Currency and TDateTime get their type ids at run time, so they cannot be case labels and are
    // tested before the switch.
    if (id == qMetaTypeId<Currency>()) {
        out.append(char(TagCurrency));
        // The raw integer travels rather than a floating-point amount, so nothing is rounded.
        put<qint64>(out, v.value<Currency>().Raw());
        return;
    }
    if (id == qMetaTypeId<TDateTime>()) {
        out.append(char(TagDate));
        putDouble(out, v.value<TDateTime>().Value());
        return;
    }
    switch (id) {
    case QMetaType::SChar:
        out.append(char(TagShortInt));
        out.append(char(v.value<qint8>()));
        return;
    case QMetaType::UChar:
        out.append(char(TagByte));
        out.append(char(v.value<quint8>()));
        return;
    case QMetaType::Short:
        out.append(char(TagSmallint));
        put<qint16>(out, v.value<qint16>());
        return;
    case QMetaType::UShort:
        out.append(char(TagWord));
        put<quint16>(out, v.value<quint16>());
        return;
    case QMetaType::Int:
        out.append(char(TagInteger));
        put<qint32>(out, v.toInt());
        return;
    case QMetaType::UInt:
        out.append(char(TagLongWord));
        put<quint32>(out, v.toUInt());
        return;
    case QMetaType::LongLong:
        out.append(char(TagInt64));
        put<qint64>(out, v.toLongLong());
        return;
    case QMetaType::Float:
        out.append(char(TagSingle));
        putFloat(out, v.toFloat());
        return;
    case QMetaType::Double:
        out.append(char(TagDouble));
        putDouble(out, v.toDouble());
        return;
    case QMetaType::Bool:
        out.append(char(TagBoolean));
        out.append(char(v.toBool() ? 1 : 0));
        return;
    case QMetaType::QString: {
        // Encoded in place after room for the length, which is filled in afterwards.
        const QString& text = *static_cast<const QString*>(v.constData());
        // A UTF-16 unit needs at most three bytes of UTF-8, so this bound keeps the room reserved
        // below, and thus the final length, within 0x7FFFFFFF.
        if (text.size() > 0x7FFFFFFF / 3)
            throw EMWProtocolError(QStringLiteral("Value too large to encode"));
        out.append(char(TagString));
        const qsizetype at = out.size();
        out.resize(at + 4 + text.size() * 3);
        // ASCII is copied as it is; the encoder takes over at the first other letter.
        char* const begin = out.data() + at + 4;
        const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
        qsizetype ascii = 0;
        for (const qsizetype size = text.size(); ascii < size && units[ascii] < 0x80; ++ascii)
            begin[ascii] = char(units[ascii]);
        char* end = begin + ascii;
        if (ascii < text.size()) {
            QStringEncoder toUtf8(QStringEncoder::Utf8);
            end = toUtf8.appendToBuffer(end, QStringView(text).mid(ascii));
        }
        // For "café" 4 + 12 bytes were reserved, three letters were copied as ASCII and the
        // encoder added two bytes. The length becomes 5, and the resize drops the seven unused
        // bytes.
        const qsizetype n = end - begin;
        qToBigEndian(quint32(n), out.data() + at);
        out.resize(at + 4 + n);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        out.append(char(TagByteArray));
        putLength(out, bytes.size());
        out.append(bytes);
        return;
    }
    case QMetaType::QVariantList: {
        const QVariantList list = v.toList();
        out.append(char(TagArray));
        putLength(out, list.size());
        for (const QVariant& e : list)
            encode(out, e, depth + 1);
        return;
    }
    // Types without a tag end here, among them unsigned 64-bit integers and QStringList. They are
    // refused rather than converted, since they could not come back as the same type.
    default:
        throw EVariantTypeCastError(QStringLiteral("Variant of type (%1) cannot travel to the server")
                                        .arg(QString::fromLatin1(v.metaType().name())));
    }
}

// Walks over bytes it does not own: the array passed in must outlive the reader and stay unchanged
// while it is used.
class Reader
{
public:
    explicit Reader(const QByteArray& data, qsizetype from = 0)
        : m_p(data.constData() + from), m_end(data.constData() + data.size())
    {}

    bool AtEnd() const { return m_p == m_end; }

    // Reads go through here, which makes this the one bounds check. It compares n with the bytes
    // left instead of advancing the pointer first, so a huge length cannot carry the pointer past
    // the end.
    const char* Take(qsizetype n)
    {
        if (n < 0 || m_end - m_p < n)
            throw EMWProtocolError(QStringLiteral("Truncated value"));
        const char* p = m_p;
        m_p += n;
        return p;
    }

    template <typename T>
    T Get()
    {
        return qFromBigEndian<T>(Take(sizeof(T)));
    }

    double GetDouble()
    {
        const quint64 bits = Get<quint64>();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

    float GetFloat()
    {
        const quint32 bits = Get<quint32>();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

    qsizetype Remaining() const { return m_end - m_p; }
    const char* Position() const { return m_p; }

private:
    const char* m_p;
    const char* m_end;
};

// Reads one value, recursing for arrays. Empty input fails on the tag itself, as a truncated
// value.
QVariant decode(Reader& r, int depth)
{
    if (depth > TMWVariantCodec::MaxDepth)
        throw EMWProtocolError(QStringLiteral("Variant nested too deeply"));
    const quint8 tag = r.Get<quint8>();
    switch (tag) {
    case TagEmpty: return QVariant();
    case TagNull: return QVariant::fromValue(nullptr);
    // The byte is read unsigned and then cast, so 0xFF becomes -1 and the QVariant holds the
    // signed type it was encoded from.
    case TagShortInt: return QVariant::fromValue(qint8(r.Get<quint8>()));
    case TagByte: return QVariant::fromValue(r.Get<quint8>());
    case TagSmallint: return QVariant::fromValue(r.Get<qint16>());
    case TagWord: return QVariant::fromValue(r.Get<quint16>());
    case TagInteger: return QVariant::fromValue(r.Get<qint32>());
    case TagLongWord: return QVariant::fromValue(r.Get<quint32>());
    case TagInt64: return QVariant::fromValue(qlonglong(r.Get<qint64>()));
    case TagSingle: return QVariant::fromValue(r.GetFloat());
    case TagDouble: return QVariant::fromValue(r.GetDouble());
    case TagCurrency: return QVariant::fromValue(Currency::FromRaw(r.Get<qint64>()));
    case TagDate: return QVariant::fromValue(TDateTime(r.GetDouble()));
    case TagBoolean: {
        const quint8 b = r.Get<quint8>();
        // Only 0 and 1 are ever written, so another value shows damaged or foreign input.
        if (b > 1)
            throw EMWProtocolError(QStringLiteral("Malformed boolean"));
        return QVariant::fromValue(b == 1);
    }
    case TagString: {
        const quint32 n = r.Get<quint32>();
        const char* p = r.Take(qsizetype(n));
        return QVariant::fromValue(QString::fromUtf8(p, qsizetype(n)));
    }
    case TagByteArray: {
        const quint32 n = r.Get<quint32>();
        const char* p = r.Take(qsizetype(n));
        return QVariant::fromValue(QByteArray(p, qsizetype(n)));
    }
    case TagArray: {
        const quint32 n = r.Get<quint32>();
        // Every element takes at least one byte: a count beyond that is a lie.
        if (qsizetype(n) > r.Remaining())
            throw EMWProtocolError(QStringLiteral("Truncated array"));
        QVariantList list;
        // The count has been checked against the bytes left, so a short input cannot ask for a
        // list of billions of elements.
        list.reserve(qsizetype(n));
        for (quint32 i = 0; i < n; ++i)
            list.append(decode(r, depth + 1));
        return QVariant::fromValue(list);
    }
    default: throw EMWProtocolError(QStringLiteral("Unknown value tag %1").arg(tag));
    }
}

} // namespace

QByteArray TMWVariantCodec::Encode(const QVariant& value)
{
    QByteArray out;
    EncodeTo(out, value);
    return out;
}

void TMWVariantCodec::EncodeTo(QByteArray& out, const QVariant& value)
{
    encode(out, value, 0);
}

QVariant TMWVariantCodec::Decode(const QByteArray& data)
{
    Reader r(data);
    QVariant v = decode(r, 0);
    // A payload holds exactly one value; leftover bytes mean that sender and receiver disagree
    // about the format.
    if (!r.AtEnd())
        throw EMWProtocolError(QStringLiteral("Trailing bytes after value"));
    return v;
}

// pos moves only after a successful decode, so it still marks the start of the value when this
// raises. A pos equal to the size passes the first test and then fails on the missing tag.
QVariant TMWVariantCodec::DecodeNext(const QByteArray& data, qsizetype& pos)
{
    if (pos < 0 || pos > data.size())
        throw EMWProtocolError(QStringLiteral("Truncated value"));
    Reader r(data, pos);
    QVariant v = decode(r, 0);
    pos = r.Position() - data.constData();
    return v;
}
