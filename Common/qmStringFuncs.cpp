/*
 * Turns the literal text "null" into an empty string.
 */
#include "Common/qmStringFuncs.h"

QString TStringFuncs::NullToEmpty(const QString& AText)
{
    return AText.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0 ? QString() : AText;
}
