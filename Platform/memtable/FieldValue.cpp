/*
 * Brings values into the one QVariant type that a field type stores, and compares values on that
 * basis. ToStoredValue narrows, cuts or rejects its input, so that CompareStoredValues can later
 * read the payload through a raw pointer without looking at its type. CompareAnyValues makes no
 * such assumption and chooses a comparison from the types it finds. KeyMatches converts a search
 * key with ToStoredValue before comparing, except for text and variant fields. Both orderings put
 * empty values first.
 */
#include "memtable/FieldValue.h"

#include "vcl/Exceptions.h"
#include "vcl/Variants.h"

#include <cmath>

namespace {

// These are not built-in Qt types, so they have no type id constant to switch on; they are
// recognised by comparing the metatype object instead.
const QMetaType kCurrencyType = QMetaType::fromType<Currency>();
const QMetaType kDateTimeType = QMetaType::fromType<TDateTime>();

bool IsCurrency(const QVariant& v)
{
    return v.metaType() == kCurrencyType;
}
bool IsDateTime(const QVariant& v)
{
    return v.metaType() == kDateTimeType;
}

template <typename T>
int Cmp(const T& a, const T& b)
{
    // Needs nothing but operator<, so it serves byte arrays as well as numbers. When either side
    // is NaN both tests fail and the result is 0.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Acts only by throwing; the QVariant it returns is always invalid and the callers drop it. Both
// bounds are allowed values: 32767 passes for a smallint, 32768 throws.
QVariant RangeChecked(qint64 value, qint64 low, qint64 high, const QString& fieldName)
{
    if (value < low || value > high)
        throw EDatabaseError(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                                 .arg(value)
                                 .arg(fieldName)
                                 .arg(low)
                                 .arg(high));
    return QVariant();
}

// Says whether AsNumber can be applied. Booleans and date-times count as numbers, so
// CompareAnyValues orders them against numbers by value and not by their text.
bool IsNumberLike(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool: return true;
    default: return IsCurrency(v) || IsDateTime(v);
    }
}

double AsNumber(const QVariant& v)
{
    if (IsCurrency(v))
        return v.value<Currency>().ToDouble();
    if (IsDateTime(v))
        return v.value<TDateTime>().Value();
    // True counts as -1, so in a comparison that goes through here true comes before false and
    // equals the number -1, not 1.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1.0 : 0.0;
    return v.toDouble();
}

} // namespace

QVariant EmptyStoredValue(TFieldType type)
{
    // A variant field keeps Null itself, while a typed field uses an invalid QVariant, the form
    // that CompareStoredValues tests for.
    return type == ftVariant ? Null() : QVariant();
}

QVariant ToFieldValue(const QVariant& stored, TFieldType type)
{
    // A variant passes through as it is, even when invalid; only typed fields have an invalid
    // value turned into Null.
    if (type == ftVariant)
        return stored;
    if (!stored.isValid())
        return Null();
    return stored;
}

// Empty input leaves as an invalid QVariant before the switch, so no case has to deal with it. The
// numeric, boolean and currency cases return a value that already has the stored type unchanged
// and convert the rest. The size counts UTF-16 units and matters only to the first group of string
// types; fieldName is used only in error messages.
QVariant ToStoredValue(const QVariant& value, TFieldType type, int size, const QString& fieldName)
{
    if (type == ftVariant)
        return value;
    if (IsEmptyValue(value))
        return QVariant();
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar: {
        QString s = value.typeId() == QMetaType::QString ? value.toString() : VarAsString(value);
        // A size of 0 or less means no limit. Longer text is cut without an error: with size 3,
        // abcd is stored as abc.
        if (size > 0 && s.size() > size)
            s.truncate(size);
        return s;
    }
    case ftGuid:
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
    case ftOraClob:
        // Bytes are decoded as UTF-8, which mirrors the toUtf8 that the binary types below apply
        // to text.
        if (value.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        return value.typeId() == QMetaType::QString ? value.toString() : VarAsString(value);
    case ftSmallint: {
        if (value.typeId() == QMetaType::Short)
            return value;
        // Read as 64 bits first, so that the range check sees the real value. A direct cast would
        // wrap: 40000 would become -25536 instead of raising an error.
        const qint64 i = VarAsInt64(value);
        RangeChecked(i, -32768, 32767, fieldName);
        return QVariant::fromValue(qint16(i));
    }
    case ftWord: {
        if (value.typeId() == QMetaType::UShort)
            return value;
        const qint64 i = VarAsInt64(value);
        RangeChecked(i, 0, 65535, fieldName);
        return QVariant::fromValue(quint16(i));
    }
    case ftInteger:
    case ftAutoInc: {
        if (value.typeId() == QMetaType::Int)
            return value;
        const qint64 i = VarAsInt64(value);
        RangeChecked(i, INT_MIN, INT_MAX, fieldName);
        return QVariant(int(i));
    }
    case ftLargeint:
        if (value.typeId() == QMetaType::LongLong)
            return value;
        return QVariant(qlonglong(VarAsInt64(value)));
    case ftBoolean:
        if (value.typeId() == QMetaType::Bool)
            return value;
        return QVariant(VarAsBoolean(value));
    case ftFloat:
    case ftFMTBcd:
        if (value.typeId() == QMetaType::Double)
            return value;
        return QVariant(VarAsDouble(value));
    case ftCurrency:
    case ftBCD:
        if (IsCurrency(value))
            return value;
        return QVariant::fromValue(VarAsCurrency(value));
    case ftDate: {
        const double d = IsDateTime(value) ? value.value<TDateTime>().Value() : VarAsDateTime(value).Value();
        // Cuts the time of day off towards zero: 45000.75 becomes 45000 and -1.25 becomes -1.
        return QVariant::fromValue(TDateTime(std::trunc(d)));
    }
    case ftTime: {
        const double d = IsDateTime(value) ? value.value<TDateTime>().Value() : VarAsDateTime(value).Value();
        // Keeps the fraction alone and makes it positive, because values below day zero are
        // negative: 45000.75 and -1.75 both give 0.75.
        return QVariant::fromValue(TDateTime(std::fabs(d - std::trunc(d))));
    }
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
        if (IsDateTime(value))
            return value;
        return QVariant::fromValue(VarAsDateTime(value));
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftOraBlob:
        if (value.typeId() == QMetaType::QByteArray)
            return value;
        if (value.typeId() == QMetaType::QString)
            return value.toString().toUtf8();
        // Other types go through QVariant's own conversion, so the integer 12 is stored as the two
        // bytes of its digits.
        if (value.canConvert<QByteArray>())
            return value.toByteArray();
        throw EConvertError(QStringLiteral("Invalid value for field '%1'").arg(fieldName));
    default: throw EDatabaseError(QStringLiteral("Field '%1' is of an unsupported type").arg(fieldName));
    }
}

// Tries the pairings from the most exact to the loosest, and the order matters: two currencies
// compare their raw values before the number branch could turn them into doubles. Only the sign of
// the result has a meaning, since the text compares may return more than -1, 0 and 1.
int CompareAnyValues(const QVariant& a, const QVariant& b, bool caseInsensitive)
{
    const bool ea = IsEmptyValue(a), eb = IsEmptyValue(b);
    if (ea || eb)
        return ea == eb ? 0 : (ea ? -1 : 1);
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    if (IsCurrency(a) && IsCurrency(b))
        return Cmp(a.value<Currency>().Raw(), b.value<Currency>().Raw());
    if (IsNumberLike(a) && IsNumberLike(b)) {
        // Int and 64-bit values are compared as integers, because a double cannot tell
        // 9007199254740993 from 9007199254740992.
        if ((a.typeId() == QMetaType::LongLong || a.typeId() == QMetaType::Int)
            && (b.typeId() == QMetaType::LongLong || b.typeId() == QMetaType::Int))
            return Cmp(a.toLongLong(), b.toLongLong());
        return Cmp(AsNumber(a), AsNumber(b));
    }
    if (a.typeId() == QMetaType::QByteArray && b.typeId() == QMetaType::QByteArray)
        return Cmp(a.toByteArray(), b.toByteArray());
    // Unlike types that are not both numbers are ordered by their text, so the text 10 comes
    // before the number 9.
    return VarToStr(a).compare(VarToStr(b), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

// A valid value must hold exactly the type that ToStoredValue produces for this field type. The
// casts read the payload in place without a check, so any other type would be read as the wrong
// kind of object.
int CompareStoredValues(const QVariant& a, const QVariant& b, TFieldType type, bool caseInsensitive)
{
    const bool ea = !a.isValid(), eb = !b.isValid();
    if (ea || eb)
        return ea == eb ? 0 : (ea ? -1 : 1);
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftGuid:
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
    case ftOraClob: {
        const QString& sa = *static_cast<const QString*>(a.constData());
        const QString& sb = *static_cast<const QString*>(b.constData());
        return sa.compare(sb, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
    case ftSmallint: return Cmp(*static_cast<const qint16*>(a.constData()), *static_cast<const qint16*>(b.constData()));
    case ftWord: return Cmp(*static_cast<const quint16*>(a.constData()), *static_cast<const quint16*>(b.constData()));
    case ftInteger:
    case ftAutoInc: return Cmp(*static_cast<const int*>(a.constData()), *static_cast<const int*>(b.constData()));
    case ftLargeint:
        return Cmp(*static_cast<const qlonglong*>(a.constData()), *static_cast<const qlonglong*>(b.constData()));
    case ftBoolean:
        // Converted to int so that false (0) comes before true (1).
        return Cmp(int(*static_cast<const bool*>(a.constData())), int(*static_cast<const bool*>(b.constData())));
    case ftFloat:
    case ftFMTBcd: return Cmp(*static_cast<const double*>(a.constData()), *static_cast<const double*>(b.constData()));
    case ftCurrency:
    case ftBCD:
        return Cmp(static_cast<const Currency*>(a.constData())->Raw(),
                   static_cast<const Currency*>(b.constData())->Raw());
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
        return Cmp(static_cast<const TDateTime*>(a.constData())->Value(),
                   static_cast<const TDateTime*>(b.constData())->Value());
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftOraBlob:
        return Cmp(*static_cast<const QByteArray*>(a.constData()), *static_cast<const QByteArray*>(b.constData()));
    // A variant column can hold a different type in each record, so the values themselves must
    // decide how they are compared.
    default: return CompareAnyValues(a, b, caseInsensitive);
    }
}

// An empty key matches empty stored values and nothing else, even when partial is set. The partial
// flag has an effect only on text and variant fields; for other types the whole value must be
// equal.
bool KeyMatches(const QVariant& stored, const QVariant& key, TFieldType type, bool caseInsensitive, bool partial)
{
    const bool storedEmpty = IsEmptyValue(stored);
    if (IsEmptyValue(key))
        return storedEmpty;
    if (storedEmpty)
        return false;
    if (IsStringFieldType(type) || type == ftVariant) {
        const QString s = stored.typeId() == QMetaType::QString ? stored.toString() : VarToStr(stored);
        const QString k = key.typeId() == QMetaType::QString ? key.toString() : VarToStr(key);
        const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        // For a variant this works on the text form, so a stored number 123 matches the partial
        // key 12.
        if (partial)
            return s.startsWith(k, cs);
        // Unless both variants are texts they compare by content, so an integer 5 matches a double
        // 5 whatever their text forms are.
        if (type == ftVariant && !(stored.typeId() == QMetaType::QString && key.typeId() == QMetaType::QString))
            return CompareAnyValues(stored, key, caseInsensitive) == 0;
        return s.compare(k, cs) == 0;
    }
    QVariant converted;
    try {
        // The key gets the same normalisation as stored data: on an ftDate field a key of 45000.75
        // loses its time and finds 45000. The field name can be empty because the handler discards
        // the message.
        converted = ToStoredValue(key, type, 0, QString());
    } catch (const Exception&) {
        return false; // a key that is not a value of the type matches nothing
    }
    return CompareStoredValues(stored, converted, type, caseInsensitive) == 0;
}

// The groups follow the cases of CompareStoredValues, so a type that changes its stored form there
// needs a new class here too. Any type not listed falls into 11 together with the byte types.
int StorageClassOf(TFieldType t)
{
    if (IsStringFieldType(t))
        return 1;
    switch (t) {
    case ftSmallint: return 2;
    case ftWord: return 3;
    case ftInteger:
    case ftAutoInc: return 4;
    case ftLargeint: return 5;
    case ftBoolean: return 6;
    case ftFloat:
    case ftFMTBcd: return 7;
    case ftCurrency:
    case ftBCD: return 8;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp: return 9;
    case ftVariant: return 10;
    default: return 11;
    }
}
