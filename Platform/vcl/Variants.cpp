#include "vcl/Variants.h"

#include "vcl/DateTimeFormat.h"
#include "vcl/Exceptions.h"
#include "vcl/NumberFormat.h"
#include "vcl/Rounding.h"
#include "vcl/StrUtils.h"

#include <cmath>
#include <limits>

namespace {

// Both arguments are kind codes. Being noreturn, it can end a value-returning function without a
// dummy result.
[[noreturn]] void CastError(int from, int to)
{
    throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                                    .arg(VarTypeAsText(from), VarTypeAsText(to)));
}

[[noreturn]] void InvalidArgument()
{
    throw EVariantError(QStringLiteral("Invalid argument"));
}

[[noreturn]] void BadIndex()
{
    throw EVariantBadIndexError(QStringLiteral("Variant or safe array index out of bounds"));
}

// Whole codes are compared, so a code carrying the varArray bit matches neither this test nor the
// two below.
bool IsString(int type)
{
    return type == varString || type == varUString || type == varOleStr;
}

bool IsIntegerType(int type)
{
    switch (type) {
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger:
    case varLongWord:
    case varInt64:
    case varUInt64: return true;
    default: return false;
    }
}

// Currency and dates count as floats here; VarIsNumeric lists its kinds itself because it leaves
// dates out.
bool IsFloatType(int type)
{
    return type == varSingle || type == varDouble || type == varCurrency || type == varDate;
}

// A date-time held as a Qt date or time reads as a TDateTime.
TDateTime QtDateValue(const QVariant& v)
{
    // Callers have already seen varDate from VarType, so the default case holds a TDateTime.
    switch (v.metaType().id()) {
    case QMetaType::QDate: return TDateTime::FromQDate(v.toDate());
    case QMetaType::QTime: return TDateTime::FromQTime(v.toTime());
    case QMetaType::QDateTime: return TDateTime::FromQDateTime(v.toDateTime());
    default: return v.value<TDateTime>();
    }
}

// Strings convert as Delphi reads them: a number, else True/False.
double StringToDouble(const QString& text, int target)
{
    double d = 0;
    if (TryStrToFloat(text, d))
        return d;
    // True becomes -1, all bits set, as in the varBoolean cases below; a text that is neither
    // number nor boolean raises.
    bool b = false;
    if (TryStrToBool(text, b))
        return b ? -1 : 0;
    CastError(varUString, target);
}

// The integer parse goes first because a double holds only 53 bits: "9007199254740993" stays exact
// here but would end in 2 by way of a double. Other texts, such as fractions and boolean words,
// take the double route and are rounded.
qint64 StringToInt64(const QString& text, int target)
{
    qint64 i = 0;
    if (TryStrToInt64(text, i))
        return i;
    const double d = StringToDouble(text, target);
    // The limit lies a little below 2^63 (about 9.223e18), so the rounded value fits a qint64. The
    // test is written negated so that NaN, for which every comparison is false, is refused too.
    if (!(std::fabs(d) < 9.2e18))
        CastError(varUString, target);
    return Round(d);
}

// Every number as a double; raises for Null, arrays and strings that are not numbers.
double ToDouble(const QVariant& v, int target)
{
    const int type = VarType(v);
    switch (type) {
    case varEmpty: return 0;
    case varBoolean: return v.toBool() ? -1 : 0;
    case varCurrency: return v.value<Currency>().ToDouble();
    case varDate: return QtDateValue(v).Value();
    case varSingle:
    case varDouble: return v.toDouble();
    case varUInt64: return double(v.toULongLong());
    // Null and arrays match neither test here and so end in the cast error.
    default:
        if (IsIntegerType(type))
            return double(v.toLongLong());
        if (IsString(type))
            return StringToDouble(v.toString(), target);
        CastError(type, target);
    }
}

qint64 ToInt64(const QVariant& v, int target)
{
    const int type = VarType(v);
    switch (type) {
    case varEmpty: return 0;
    case varBoolean: return v.toBool() ? -1 : 0;
    case varCurrency: return Round(v.value<Currency>());
    // Values above the qint64 maximum must raise, since the cast would turn them negative.
    case varUInt64: {
        const qulonglong u = v.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            CastError(type, target);
        return qint64(u);
    }
    case varSingle:
    case varDouble:
    case varDate: {
        const double d = type == varDate ? QtDateValue(v).Value() : v.toDouble();
        // Refuses NaN, infinities and values too large for Round's qint64 result, as in
        // StringToInt64.
        if (!(std::fabs(d) < 9.2e18))
            CastError(type, target);
        return Round(d);
    }
    default:
        if (IsIntegerType(type))
            return v.toLongLong();
        if (IsString(type))
            return StringToInt64(v.toString(), target);
        CastError(type, target);
    }
}

// Start value for the elements of a new array. The default converts integer 0, so varDouble gives
// 0.0 and varDate a TDateTime of 0, while a kind that VarAsType cannot produce raises.
QVariant ZeroOf(int varType)
{
    switch (varType) {
    case varVariant:
    case varEmpty: return Unassigned();
    case varNull: return Null();
    case varString:
    case varUString:
    case varOleStr: return QVariant(QString());
    case varBoolean: return QVariant(false);
    default: return VarAsType(QVariant(0), varType);
    }
}

} // namespace

QVariant Unassigned()
{
    return QVariant();
}

// The result is a valid QVariant holding a nullptr, which is what sets it apart from Unassigned,
// the invalid one.
QVariant Null()
{
    return QVariant::fromValue(nullptr);
}

// Validity is tested first because an invalid QVariant has no stored type to look up. Adding a
// kind means adding it here and in VarAsType, or values of that kind could be made but not
// recognised.
int VarType(const QVariant& v)
{
    if (!v.isValid())
        return varEmpty;
    const int id = v.metaType().id();
    switch (id) {
    case QMetaType::Nullptr: return varNull;
    case QMetaType::UChar: return varByte;
    case QMetaType::SChar:
    case QMetaType::Char: return varShortInt;
    case QMetaType::Short: return varSmallint;
    case QMetaType::UShort: return varWord;
    case QMetaType::Int: return varInteger;
    case QMetaType::UInt: return varLongWord;
    case QMetaType::LongLong:
    case QMetaType::Long: return varInt64;
    case QMetaType::ULongLong:
    case QMetaType::ULong: return varUInt64;
    case QMetaType::Float: return varSingle;
    case QMetaType::Double: return varDouble;
    case QMetaType::Bool: return varBoolean;
    case QMetaType::QString:
    case QMetaType::QChar: return varUString;
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime: return varDate;
    case QMetaType::QVariantList: return varArray | varVariant;
    case QMetaType::QByteArray: return varArray | varByte;
    default: break;
    }
    // These two are not built into Qt: their ids are assigned at run time and cannot be case
    // labels.
    if (id == qMetaTypeId<Currency>())
        return varCurrency;
    if (id == qMetaTypeId<TDateTime>())
        return varDate;
    throw EVariantTypeCastError(
        QStringLiteral("Variant of type %1 has no Delphi kind").arg(QString::fromLatin1(v.typeName())));
}

// Splits the code into element kind and array flag. For 0x2011 the mask leaves 0x11, entry 17 is
// "Byte", and the flag makes it "Array Byte".
QString VarTypeAsText(int varType)
{
    // Indexed directly by kind code from 0 to varUInt64 (0x15), so the order must follow the
    // codes, and unused ones keep a placeholder.
    static const char* const names[] = {"Empty",    "Null",     "Smallint", "Integer",  "Single",   "Double",
                                        "Currency", "Date",     "OleStr",   "Dispatch", "Error",    "Boolean",
                                        "Variant",  "Unknown",  "Decimal",  "$000F",    "ShortInt", "Byte",
                                        "Word",     "LongWord", "Int64",    "UInt64"};
    const int base = varType & varTypeMask;
    QString text;
    // Masking has removed the sign bit, so base cannot be negative and one upper bound is enough.
    // Codes without a name come out as four hex digits, such as "$0200".
    if (base <= varUInt64)
        text = QLatin1String(names[base]);
    else if (base == varString)
        text = QStringLiteral("String");
    else if (base == varUString)
        text = QStringLiteral("UnicodeString");
    else
        text = QStringLiteral("$%1").arg(base, 4, 16, QLatin1Char('0')).toUpper();
    if (varType & varArray)
        text = QStringLiteral("Array ") + text;
    return text;
}

bool VarIsEmpty(const QVariant& v)
{
    return !v.isValid();
}

bool VarIsNull(const QVariant& v)
{
    return v.isValid() && v.metaType().id() == QMetaType::Nullptr;
}

bool VarIsClear(const QVariant& v)
{
    return !v.isValid();
}

// Looks at the meta type directly, so a type VarType does not know gives false here instead of an
// exception.
bool VarIsArray(const QVariant& v)
{
    const int id = v.metaType().id();
    return v.isValid() && (id == QMetaType::QVariantList || id == QMetaType::QByteArray);
}

bool VarIsStr(const QVariant& v)
{
    return IsString(VarType(v));
}

// Judges the stored kind, not the content: the string "12" is not numeric although it converts to
// a number.
bool VarIsNumeric(const QVariant& v)
{
    const int type = VarType(v);
    return IsIntegerType(type) || type == varSingle || type == varDouble || type == varCurrency;
}

bool VarIsOrdinal(const QVariant& v)
{
    const int type = VarType(v);
    return IsIntegerType(type) || type == varBoolean;
}

bool VarIsFloat(const QVariant& v)
{
    return IsFloatType(VarType(v));
}

// Compares the whole code. A QString reads as varUString, so asking for varString gives false, and
// an array matches only with varArray included.
bool VarIsType(const QVariant& v, int varType)
{
    return VarType(v) == varType;
}

QVariant VarArrayOf(const QVariantList& values)
{
    return QVariant(values);
}

QVariant VarArrayCreate(int lowBound, int highBound, int varType)
{
    // Arrays here are 0-based lists; another low bound cannot be kept.
    if (lowBound != 0 || highBound < lowBound - 1)
        throw EVariantError(QStringLiteral("Error creating variant or safe array"));
    // A high bound of -1 passes the check above and gives a count of 0, an empty array.
    const int count = highBound - lowBound + 1;
    if (varType == varByte)
        return QVariant(QByteArray(count, '\0'));
    QVariantList list;
    list.reserve(count);
    // Built once and copied into each slot. An unsupported element kind therefore raises even when
    // the count is 0.
    const QVariant element = ZeroOf(varType);
    for (int i = 0; i < count; ++i)
        list.append(element);
    return QVariant(list);
}

int VarArrayDimCount(const QVariant& v)
{
    return VarIsArray(v) ? 1 : 0;
}

int VarArrayLowBound(const QVariant& v, int dim)
{
    if (!VarIsArray(v))
        InvalidArgument();
    // Dimensions count from 1, although indexes count from 0.
    if (dim != 1)
        BadIndex();
    return 0;
}

// An empty array gives -1, so a loop from low to high bound does not run.
int VarArrayHighBound(const QVariant& v, int dim)
{
    if (!VarIsArray(v))
        InvalidArgument();
    if (dim != 1)
        BadIndex();
    if (v.metaType().id() == QMetaType::QByteArray)
        return int(v.toByteArray().size()) - 1;
    return int(v.toList().size()) - 1;
}

QVariant VarArrayGet(const QVariant& v, int index)
{
    if (!VarIsArray(v))
        InvalidArgument();
    if (v.metaType().id() == QMetaType::QByteArray) {
        const QByteArray bytes = v.toByteArray();
        if (index < 0 || index >= bytes.size())
            BadIndex();
        // char may be signed; the cast makes a stored 0xFF read as 255 instead of -1.
        return VarFromByte(quint8(bytes.at(index)));
    }
    const QVariantList list = v.toList();
    if (index < 0 || index >= list.size())
        BadIndex();
    return list.at(index);
}

// Changes a copy and assigns it back as the last step, so when an index or conversion raises, the
// caller's array is unchanged.
void VarArrayPut(QVariant& v, const QVariant& value, int index)
{
    if (!VarIsArray(v))
        InvalidArgument();
    if (v.metaType().id() == QMetaType::QByteArray) {
        QByteArray bytes = v.toByteArray();
        if (index < 0 || index >= bytes.size())
            BadIndex();
        // Byte arrays convert the value first: "12" is stored as 12, while 256 raises, and so does
        // True, which converts to -1.
        const qint64 byte = ToInt64(value, varByte);
        if (byte < 0 || byte > 255)
            CastError(VarType(value), varByte);
        bytes[index] = char(byte);
        v = QVariant(bytes);
        return;
    }
    QVariantList list = v.toList();
    if (index < 0 || index >= list.size())
        BadIndex();
    // List elements are stored as given, whatever kind the other elements have, so an array can be
    // nested here.
    list[index] = value;
    v = QVariant(list);
}

QString VarToStr(const QVariant& v)
{
    // Catches Null before VarAsString, which would raise for it.
    if (VarIsEmpty(v) || VarIsNull(v))
        return QString();
    return VarAsString(v);
}

QString VarToStrDef(const QVariant& v, const QString& defaultValue)
{
    if (VarIsEmpty(v) || VarIsNull(v))
        return defaultValue;
    return VarAsString(v);
}

// Null and arrays reach the cast error at the end; only Unassigned gives an empty string.
QString VarAsString(const QVariant& v)
{
    const int type = VarType(v);
    switch (type) {
    case varEmpty: return QString();
    case varBoolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case varSingle:
    case varDouble: return FloatToStr(v.toDouble());
    case varCurrency: return CurrToStr(v.value<Currency>());
    case varDate: {
        // A date part of 0 is a time of day alone, as the variant run time writes it.
        const TDateTime d = QtDateValue(v);
        // 0.75 is written as a time only, 2.75 as date and time.
        return std::trunc(d.Value()) == 0 ? TimeToStr(d) : DateTimeToStr(d);
    }
    case varUInt64: return QString::number(v.toULongLong());
    default:
        if (IsIntegerType(type))
            return QString::number(v.toLongLong());
        if (IsString(type))
            return v.toString();
        CastError(type, varUString);
    }
}

// ToInt64 checks only the 64-bit range, so the narrower one is tested here: 2147483648 raises
// instead of wrapping to a negative int.
int VarAsInteger(const QVariant& v)
{
    const qint64 value = ToInt64(v, varInteger);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        CastError(VarType(v), varInteger);
    return int(value);
}

qint64 VarAsInt64(const QVariant& v)
{
    return ToInt64(v, varInt64);
}

double VarAsDouble(const QVariant& v)
{
    return ToDouble(v, varDouble);
}

// Tries the exact routes first and falls back on a double only for what is left, because large
// amounts would lose digits in a double.
Currency VarAsCurrency(const QVariant& v)
{
    const int type = VarType(v);
    if (type == varCurrency)
        return v.value<Currency>();
    if (IsIntegerType(type) && type != varUInt64) {
        const qint64 whole = v.toLongLong();
        if (whole > Currency::MaxWhole || whole < Currency::MinWhole)
            CastError(type, varCurrency);
        return Currency(whole);
    }
    if (IsString(type)) {
        Currency c;
        if (TryStrToCurr(v.toString(), c))
            return c;
    }
    const double d = ToDouble(v, varCurrency);
    // An amount beyond Currency's range is reported as a cast error, so callers meet the same
    // exception as for other failed conversions.
    try {
        return Currency(d);
    } catch (const EOverflow&) {
        CastError(type, varCurrency);
    }
}

TDateTime VarAsDateTime(const QVariant& v)
{
    const int type = VarType(v);
    if (type == varDate)
        return QtDateValue(v);
    // A string must read as a date-time; unlike in the numeric conversions, there is no second try
    // as a number.
    if (IsString(type)) {
        TDateTime d;
        if (TryStrToDateTime(v.toString(), d))
            return d;
        CastError(type, varDate);
    }
    return ToDouble(v, varDate);
}

bool VarAsBoolean(const QVariant& v)
{
    const int type = VarType(v);
    switch (type) {
    case varEmpty: return false;
    case varBoolean: return v.toBool();
    // Tests the raw stored value, so an amount below one whole unit still counts as true.
    case varCurrency: return v.value<Currency>().Raw() != 0;
    default:
        if (IsString(type)) {
            bool b = false;
            if (TryStrToBool(v.toString(), b))
                return b;
            CastError(type, varBoolean);
        }
        // Anything but zero is true, 0.5 included; Null and arrays raise.
        return ToDouble(v, varBoolean) != 0;
    }
}

QVariant VarAsType(const QVariant& v, int varType)
{
    // These two targets ignore the source value, so they come before the check that refuses Null.
    if (varType == varEmpty)
        return Unassigned();
    if (varType == varNull)
        return Null();
    if (VarIsNull(v))
        CastError(varNull, varType);
    if (varType == varVariant)
        return v;
    // Shared range check for the integer targets. True arrives as -1, so it converts to
    // varSmallint but raises for varByte and varWord.
    auto ranged = [&](qint64 low, qint64 high) {
        const qint64 value = ToInt64(v, varType);
        if (value < low || value > high)
            CastError(VarType(v), varType);
        return value;
    };
    // The C++ type inside each QVariant decides the kind: a qint8 reads back as varShortInt, while
    // a plain int would read as varInteger.
    switch (varType) {
    case varShortInt: return QVariant::fromValue(qint8(ranged(-128, 127)));
    case varByte: return VarFromByte(quint8(ranged(0, 255)));
    case varSmallint: return VarFromSmallint(qint16(ranged(-32768, 32767)));
    case varWord: return QVariant::fromValue(quint16(ranged(0, 65535)));
    case varInteger: return QVariant(VarAsInteger(v));
    case varLongWord: return QVariant(uint(ranged(0, 4294967295LL)));
    case varInt64: return QVariant(qlonglong(VarAsInt64(v)));
    // A value that is already varUInt64 is passed on whole, since ToInt64 would refuse its upper
    // half. Other sources are limited to the qint64 maximum.
    case varUInt64: {
        if (VarType(v) == varUInt64)
            return QVariant(v.toULongLong());
        return QVariant(qulonglong(ranged(0, std::numeric_limits<qint64>::max())));
    }
    case varSingle: return QVariant(float(VarAsDouble(v)));
    case varDouble: return QVariant(VarAsDouble(v));
    case varCurrency: return VarFromCurrency(VarAsCurrency(v));
    case varDate: return VarFromDateTime(VarAsDateTime(v));
    case varBoolean: return QVariant(VarAsBoolean(v));
    // All three string targets store a QString, so the result reads back as varUString.
    case varString:
    case varUString:
    case varOleStr: return QVariant(VarAsString(v));
    default: CastError(VarType(v), varType);
    }
}

// fromValue keeps the quint8; QVariant's own constructors would promote it to int and the kind
// would become varInteger.
QVariant VarFromByte(quint8 value)
{
    return QVariant::fromValue(value);
}

QVariant VarFromSmallint(qint16 value)
{
    return QVariant::fromValue(value);
}

QVariant VarFromCurrency(Currency value)
{
    return QVariant::fromValue(value);
}

QVariant VarFromDateTime(TDateTime value)
{
    return QVariant::fromValue(value);
}

// The order of the tests matters: empty kinds, then strings, arrays and exact numbers, and last
// the comparison as doubles. Unassigned and Null differ from each other, and neither equals 0 or
// an empty string.
bool VarSameValue(const QVariant& a, const QVariant& b)
{
    const int ta = VarType(a);
    const int tb = VarType(b);
    if (ta == varEmpty || ta == varNull || tb == varEmpty || tb == varNull)
        return ta == tb;
    // Two strings compare as text, so "1" and "1.0" differ, although each equals the number 1 in
    // the last step.
    if (IsString(ta) && IsString(tb))
        return a.toString() == b.toString();
    // A list never equals a byte array, even with the same numbers in it. Lists compare element by
    // element through this function, so nested arrays and mixed kinds follow the same rules, and
    // an element pair that cannot be compared raises.
    if ((ta & varArray) || (tb & varArray)) {
        if (ta != tb)
            return false;
        if (ta == (varArray | varByte))
            return a.toByteArray() == b.toByteArray();
        const QVariantList la = a.toList();
        const QVariantList lb = b.toList();
        if (la.size() != lb.size())
            return false;
        for (qsizetype i = 0; i < la.size(); ++i)
            if (!VarSameValue(la.at(i), lb.at(i)))
                return false;
        return true;
    }
    // Currency pairs and signed or narrow integers are compared without a double, so neighbouring
    // large values stay distinct.
    if (ta == varCurrency && tb == varCurrency)
        return a.value<Currency>() == b.value<Currency>();
    if (IsIntegerType(ta) && IsIntegerType(tb) && ta != varUInt64 && tb != varUInt64)
        return a.toLongLong() == b.toLongLong();
    // Mixed kinds compare as numbers; a string beside a number must read as one.
    return ToDouble(a, varDouble) == ToDouble(b, varDouble);
}
