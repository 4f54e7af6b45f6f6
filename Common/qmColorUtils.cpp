/*
 * Turns hexadecimal colour text into a TColor and picks a readable text colour.
 */
#include "Common/qmColorUtils.h"

#include "vcl/StrUtils.h"

QString TColorUtils::StripHash(const QString& AText)
{
    if (!AText.startsWith(u'#'))
        return AText;
    return QString(AText).remove(u'#');
}

TColor TColorUtils::HexToColor(const QString& AText)
{
    const QString hex = StripHash(AText);
    if (hex.length() != 6)
        return 0;
    // "$00" and the blue, green and red pairs.
    return StrToInt(QStringLiteral("$00") + Copy(hex, 5, 2) + Copy(hex, 3, 2) + Copy(hex, 1, 2));
}

TColor TColorUtils::ContrastTextColor(TColor AColor)
{
    // Grey 128 sums to 384 and gets white.
    return GetRValue(AColor) + GetGValue(AColor) + GetBValue(AColor) <= 384 ? 0xFFFFFF : 0;
}
