#pragma once

#include "memtable/DBTypes.h"

#include <QVariant>

// How field values are held, converted and compared inside the dataset layer. A stored
// value of a typed field is either invalid (empty) or of the field type's QVariant type
// (see DBTypes.h); a variant field stores its QVariant as given.

inline bool IsEmptyValue(const QVariant& v)
{
    return !v.isValid() || v.typeId() == QMetaType::Nullptr;
}

// The stored form of a value for a field of the type; EConvertError when it does not
// convert, EDatabaseError when it is out of the type's range.
QVariant ToStoredValue(const QVariant& value, TFieldType type, int size, const QString& fieldName);
// The value a field shows for a stored value: Null for an empty typed field.
QVariant ToFieldValue(const QVariant& stored, TFieldType type);
// The empty stored value of a new record.
QVariant EmptyStoredValue(TFieldType type);
// Orders two stored values of one type; empty values come first.
int CompareStoredValues(const QVariant& a, const QVariant& b, TFieldType type, bool caseInsensitive);
// Orders two values of any types (numbers by value, dates as numbers, texts as texts).
int CompareAnyValues(const QVariant& a, const QVariant& b, bool caseInsensitive);
// Equality for locate and merge: the key value converted to the field's type first.
bool KeyMatches(const QVariant& stored, const QVariant& key, TFieldType type, bool caseInsensitive, bool partial);

// Types that share one stored QVariant type (and so may bind to each other's columns and
// share one stream encoding): 1 text, 2 smallint, 3 word, 4 integer, 5 large int,
// 6 boolean, 7 float, 8 currency, 9 date-time, 10 variant, 11 bytes.
int StorageClassOf(TFieldType type);
