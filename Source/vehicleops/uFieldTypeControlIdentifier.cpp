/*
 * Chooses the editor for a field from its type code and turns stored texts into the form an editor
 * works with. The functions keep no state, and the row height follows from the editor chosen.
 */
#include "Source/vehicleops/uFieldTypeControlIdentifier.h"

TFieldEditorKind TFieldTypeControlIdentifier::EditorFor(int AFieldTypeCode)
{
    switch (AFieldTypeCode) {
    case 2:
    case 3: return fekSpin;
    case 5: return fekCheckBox;
    case 6: return fekSpinFloat;
    case 7: return fekCurrency;
    case 9:
    case 11: return fekDate;
    case 10: return fekTime;
    case 15:
    case 24: return fekMemo;
    case 27: return fekCheckCombo;
    default: return fekText;
    }
}

int TFieldTypeControlIdentifier::RowHeightFor(int AFieldTypeCode)
{
    return EditorFor(AFieldTypeCode) == fekMemo ? 75 : 0;
}

qint64 TFieldTypeControlIdentifier::MultiSelectBits(const QStringList& AItems, const QString& AValue)
{
    const QStringList parts = AValue.split(u';');
    qint64 bits = 0;
    // Bit i stands for item i, whatever the order in AValue: with items A, B, C the value "C;A"
    // gives 1 + 4 = 5. Stopping at 63 items keeps the sign bit clear.
    for (int i = 0; i < AItems.size() && i < 63; ++i)
        if (parts.contains(AItems[i]))
            bits |= qint64(1) << i;
    return bits;
}

QString TFieldTypeControlIdentifier::BooleanText(const QString& AValue)
{
    for (const char* text : {"true", "false"})
        if (AValue.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(text);
    return AValue;
}
