#pragma once

#include <QFlags>
#include <QString>
#include <QtGlobal>
#include <functional>

class TDataSet;
class TField;

// The field types of the dataset layer. The ordinals are those of the standard list and
// travel in streams and in the program's own tables: never reorder them.
enum TFieldType : int {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftBytes = 12,
    ftVarBytes = 13,
    ftAutoInc = 14,
    ftBlob = 15,
    ftMemo = 16,
    ftGraphic = 17,
    ftFmtMemo = 18,
    ftParadoxOle = 19,
    ftDBaseOle = 20,
    ftTypedBinary = 21,
    ftCursor = 22,
    ftFixedChar = 23,
    ftWideString = 24,
    ftLargeint = 25,
    ftADT = 26,
    ftArray = 27,
    ftReference = 28,
    ftDataSet = 29,
    ftOraBlob = 30,
    ftOraClob = 31,
    ftVariant = 32,
    ftInterface = 33,
    ftIDispatch = 34,
    ftGuid = 35,
    ftTimeStamp = 36,
    ftFMTBcd = 37,
    ftFixedWideChar = 38,
    ftWideMemo = 39,
    ftOraTimeStamp = 40,
    ftOraInterval = 41,
};
constexpr int ftLastFieldType = ftOraInterval;

// How a field's value is held in a QVariant (see vcl/Variants.h):
//   string, fixed char, wide string, memo, fmt memo, wide memo, GUID  QString
//   smallint qint16, word quint16, integer/auto-inc int, large int qlonglong
//   boolean bool, float and FMT BCD double, currency and BCD Currency
//   date, time, date-time, time stamps TDateTime (date: whole days, time: the fraction only)
//   bytes, var-bytes, blob, graphic, typed binary, Ora blob/clob QByteArray
//   variant: any QVariant, Unassigned and Null kept apart
// An empty field of any other type reads as Null.
bool IsStringFieldType(TFieldType type);   // the text types above, GUID included
bool IsBlobFieldType(TFieldType type);     // blob, memo, graphic, fmt memo, typed binary, Ora, wide memo
bool IsNumericFieldType(TFieldType type);  // smallint … large int, float, currency, BCD, FMT BCD, auto-inc
bool IsDateTimeFieldType(TFieldType type); // date, time, date-time, time stamps
// The types the dataset layer stores (every type above except unknown, cursor, ADT, array,
// reference, dataset, interface, IDispatch, Ora interval).
bool IsSupportedFieldType(TFieldType type);

enum TFieldKind : int { fkData = 0, fkCalculated = 1, fkLookup = 2, fkInternalCalc = 3, fkAggregate = 4 };

enum TDataSetState : int {
    dsInactive = 0,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening,
};

// The status of a record in the change log since the last check point.
enum TUpdateStatus : int { usUnmodified = 0, usModified = 1, usInserted = 2, usDeleted = 3 };

enum TLocateOption : int { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

enum TFilterOption : int { foCaseInsensitive = 0x1, foNoPartialCompare = 0x2 };
Q_DECLARE_FLAGS(TFilterOptions, TFilterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFilterOptions)

// Index and sort options: descending and case-insensitive apply to every field of the
// index unless per-field lists are given (AddIndex).
enum TIndexOption : int { ixPrimary = 0x1, ixUnique = 0x2, ixDescending = 0x4, ixCaseInsensitive = 0x8 };
Q_DECLARE_FLAGS(TIndexOptions, TIndexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TIndexOptions)

// What a resolver does with a field: update it, use it to find the row, it is (part of)
// the key, or leave it out of the delta.
enum TProviderFlag : int { pfInUpdate = 0x1, pfInWhere = 0x2, pfInKey = 0x4, pfHidden = 0x8 };
Q_DECLARE_FLAGS(TProviderFlags, TProviderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TProviderFlags)

// A record position that survives sorting, filtering and edits of other records. Valid
// while the record exists; a bookmark of a deleted record is no longer valid.
class TBookmark
{
public:
    constexpr TBookmark() = default;
    constexpr explicit TBookmark(quint64 id) : m_id(id) {}
    constexpr bool IsNull() const { return m_id == 0; }
    constexpr quint64 Id() const { return m_id; }
    friend constexpr bool operator==(TBookmark a, TBookmark b) { return a.m_id == b.m_id; }
    friend constexpr bool operator!=(TBookmark a, TBookmark b) { return a.m_id != b.m_id; }

private:
    quint64 m_id = 0;
};

// Event handlers, Delphi style: assign a callable to the event member.
using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;
using TFieldNotifyEvent = std::function<void(TField* Sender)>;
// Turns a field's value into its display text (DisplayText true) or edit text.
using TFieldGetTextEvent = std::function<void(TField* Sender, QString& Text, bool DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField* Sender, const QString& Text)>;
