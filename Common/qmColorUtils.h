#pragma once

#include "vcl/Graphics.h"

#include <QString>

class TColorUtils
{
public:
    // Every "#" removed when the text starts with one, else the text unchanged.
    static QString StripHash(const QString& AText);
    // "RRGGBB" (after StripHash) as a TColor (red in the low byte); any other length is 0
    // (black); a digit that is not hexadecimal raises EConvertError.
    static TColor HexToColor(const QString& AText);
    // White on dark colours (red + green + blue <= 384), else black.
    static TColor ContrastTextColor(TColor AColor);
};
