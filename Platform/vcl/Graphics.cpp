/*
 * Translates TColor integers to and from QColor and text by searching two tables in order. Colors
 * serves both directions of the text conversion, and SystemColors gives system indexes their RGB
 * values. TColorToQColor filters out the markers, resolves system colours through ColorToRGB and
 * then splits the bytes. The way back yields plain RGB, so clWindow sent through QColor returns as
 * clWhite.
 */
#include "vcl/Graphics.h"

#include "vcl/StrUtils.h"

namespace {

struct NamedColor
{
    TColor value;
    const char* name;
};

// ColorToString takes the first entry with a matching value, so of two names for one value only
// the earlier would be written, though both could be read.
const NamedColor Colors[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clScrollBar, "clScrollBar"},
    {clWindow, "clWindow"},
    {clWindowText, "clWindowText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clGrayText, "clGrayText"},
    {clInfoBk, "clInfoBk"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
};

// A light theme, fixed so that screens look the same on every desktop.
const struct
{
    TColor system;
    TColor rgb;
} SystemColors[] = {
    {clScrollBar, RGB(200, 200, 200)}, {clWindow, RGB(255, 255, 255)},        {clWindowText, RGB(0, 0, 0)},
    {clHighlight, RGB(0, 120, 215)},   {clHighlightText, RGB(255, 255, 255)}, {clBtnFace, RGB(240, 240, 240)},
    {clGrayText, RGB(109, 109, 109)},  {clInfoBk, RGB(255, 255, 225)},
};

} // namespace

TColor ColorToRGB(TColor Color)
{
    // System colours have the top bit set and are therefore negative as int. clNone and clDefault
    // are positive and pass through unchanged.
    if (Color >= 0)
        return Color;
    for (const auto& s : SystemColors) {
        if (s.system == Color)
            return s.rgb;
    }
    return clBlack; // an unknown system colour index
}

QColor TColorToQColor(TColor Color)
{
    // The markers must be caught before ColorToRGB, which lets them through: the low three bytes
    // of clNone are all 0xFF and would come out as white.
    if (Color == clNone || Color == clDefault)
        return QColor();
    const TColor rgb = ColorToRGB(Color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor QColorToTColor(const QColor& Color)
{
    if (!Color.isValid())
        return clNone;
    const QColor c = Color.toRgb();
    return RGB(c.red(), c.green(), c.blue());
}

QString ColorToString(TColor Color)
{
    for (const NamedColor& c : Colors) {
        if (c.value == Color)
            return QString::fromLatin1(c.name);
    }
    return QLatin1Char('$') + IntToHex(Color, 8);
}

bool IdentToColor(const QString& Ident, TColor& Color)
{
    for (const NamedColor& c : Colors) {
        if (SameText(Ident, QLatin1String(c.name))) {
            Color = c.value;
            return true;
        }
    }
    return false;
}

TColor StringToColor(const QString& S)
{
    TColor c = 0;
    if (IdentToColor(S, c))
        return c;
    return StrToInt(S);
}
