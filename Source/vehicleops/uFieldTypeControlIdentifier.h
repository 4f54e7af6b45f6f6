#pragma once

#include <QString>
#include <QStringList>

// The editor of a display-data field by its field-type code, when it has no pick list and is
// not a button field (code 38).
enum TFieldEditorKind {
    fekText,
    fekSpin,        // 2, 3
    fekCheckBox,    // 5
    fekSpinFloat,   // 6
    fekCurrency,    // 7
    fekDate,        // 9, 11
    fekTime,        // 10
    fekMemo,        // 15, 24: a row 75 high
    fekCheckCombo,  // 27
};

// How a field's pick list is offered.
enum TComboBoxType { cbtUnknown = 0, cbtMultiSelect = 1, cbtFixedList = 2, cbtEditFixedList = 3 };

class TFieldTypeControlIdentifier
{
public:
    static TFieldEditorKind EditorFor(int AFieldTypeCode);
    // 75 for a memo, else 0 (the grid's own height).
    static int RowHeightFor(int AFieldTypeCode);
    // A multi-select value: the parts of AValue split at ";" (strictly), each item i of the
    // pick list that is among them adding 2 to the power i.
    static qint64 MultiSelectBits(const QStringList& AItems, const QString& AValue);
    // "true" or "false" for a boolean text in any letter case; other texts as they are.
    static QString BooleanText(const QString& AValue);
};
