/*
 * Sorts the field types into groups that the dataset layer uses to choose conversions and
 * comparisons. The groups overlap: memo, formatted memo, wide memo and Ora clob are both text and
 * blob, so a caller that treats the two differently must mind which test it makes first.
 */
#include "memtable/DBTypes.h"

bool IsStringFieldType(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftGuid:
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
    case ftOraClob: return true;
    default: return false;
    }
}

bool IsBlobFieldType(TFieldType type)
{
    switch (type) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
    case ftWideMemo: return true;
    default: return false;
    }
}

bool IsNumericFieldType(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftFMTBcd: return true;
    default: return false;
    }
}

bool IsDateTimeFieldType(TFieldType type)
{
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp || type == ftOraTimeStamp;
}

bool IsSupportedFieldType(TFieldType type)
{
    switch (type) {
    case ftUnknown:
    case ftCursor:
    case ftADT:
    case ftArray:
    case ftReference:
    case ftDataSet:
    case ftInterface:
    case ftIDispatch:
    case ftOraInterval: return false;
    // The range check turns down numbers outside the enumeration, such as -1 or 42, which a cast
    // from a stream or table can produce.
    default: return int(type) >= 0 && int(type) <= ftLastFieldType;
    }
}
