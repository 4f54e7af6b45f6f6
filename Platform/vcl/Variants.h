#pragma once

#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

// Delphi's Variant over QVariant. The kinds the system keeps apart map to:
//   Unassigned      QVariant()                    (invalid)
//   Null            QVariant::fromValue(nullptr)  (std::nullptr_t)
//   byte/shortint   quint8 / qint8
//   smallint/word   qint16 / quint16
//   integer/longword int / uint
//   int64/uint64    qlonglong / qulonglong (long / unsigned long read the same)
//   single/double   float / double
//   currency        Currency
//   date            TDateTime (a QDate, QTime or QDateTime from Qt reads as a date too)
//   string          QString
//   boolean         bool
//   array           QVariantList (0-based, nested arrays allowed)
//   byte array      QByteArray   (an array of element type byte)
// Every helper that gives a Delphi meaning to a QVariant lives here, in one place.

enum TVarType : int {
    varEmpty = 0x0000,
    varNull = 0x0001,
    varSmallint = 0x0002,
    varInteger = 0x0003,
    varSingle = 0x0004,
    varDouble = 0x0005,
    varCurrency = 0x0006,
    varDate = 0x0007,
    varOleStr = 0x0008,
    varBoolean = 0x000B,
    varVariant = 0x000C,
    varShortInt = 0x0010,
    varByte = 0x0011,
    varWord = 0x0012,
    varLongWord = 0x0013,
    varInt64 = 0x0014,
    varUInt64 = 0x0015,
    varString = 0x0100,
    varUString = 0x0102,
    varTypeMask = 0x0FFF,
    varArray = 0x2000,
};

QVariant Unassigned();
QVariant Null();

// varEmpty … varUString; arrays give varArray | element type (varVariant for QVariantList,
// varByte for QByteArray). A QVariant of a type outside this map gives varVariant... never:
// it raises EVariantTypeCastError so that a stray type is found, not silently passed on.
int VarType(const QVariant& v);
QString VarTypeAsText(int varType); // "Empty", "Null", "Integer", "UnicodeString", "Array Byte" …

bool VarIsEmpty(const QVariant& v); // Unassigned
bool VarIsNull(const QVariant& v);  // Null only, not Unassigned
bool VarIsClear(const QVariant& v); // Unassigned (there are no cleared interfaces here)
bool VarIsArray(const QVariant& v); // QVariantList or QByteArray
bool VarIsStr(const QVariant& v);
bool VarIsNumeric(const QVariant& v); // ordinal or float (currency included; boolean not)
bool VarIsOrdinal(const QVariant& v); // integers of every width and boolean
bool VarIsFloat(const QVariant& v);   // single, double, currency, date
bool VarIsType(const QVariant& v, int varType);

// Arrays: 0-based. VarArrayCreate of varByte gives a QByteArray of zero bytes; of any other
// element type a QVariantList of that many Unassigned (or zero values for typed elements).
QVariant VarArrayOf(const QVariantList& values);
QVariant VarArrayCreate(int lowBound, int highBound, int varType);
int VarArrayDimCount(const QVariant& v);
int VarArrayLowBound(const QVariant& v, int dim = 1);  // EVariantError when not an array
int VarArrayHighBound(const QVariant& v, int dim = 1); // count - 1
QVariant VarArrayGet(const QVariant& v, int index);    // EVariantBadIndexError out of bounds
void VarArrayPut(QVariant& v, const QVariant& value, int index);

// Delphi's conversions. Unassigned converts to 0/""/false; Null to a string gives ""
// through VarToStr but raises "Could not convert variant of type (Null) into type (…)"
// through the typed conversions, as Delphi does. Strings convert through the process-wide
// format settings.
QString VarToStr(const QVariant& v);
QString VarToStrDef(const QVariant& v, const QString& defaultValue);
QString VarAsString(const QVariant& v);
int VarAsInteger(const QVariant& v);
qint64 VarAsInt64(const QVariant& v);
double VarAsDouble(const QVariant& v);
Currency VarAsCurrency(const QVariant& v);
TDateTime VarAsDateTime(const QVariant& v);
bool VarAsBoolean(const QVariant& v);
QVariant VarAsType(const QVariant& v, int varType);

// Typed constructors for the kinds QVariant would otherwise blur.
QVariant VarFromByte(quint8 value);
QVariant VarFromSmallint(qint16 value);
QVariant VarFromCurrency(Currency value);
QVariant VarFromDateTime(TDateTime value);

// Delphi's comparison of two variants: Null/Unassigned equal only to themselves, numbers
// by value across kinds, strings exactly (VarSameValue) or case-insensitively (VarCompareText).
bool VarSameValue(const QVariant& a, const QVariant& b);
