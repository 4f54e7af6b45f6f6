/*
 * Checks the integer layout of TColor and its conversion to QColor and to text. Plain colours keep
 * red in the lowest byte and blue in the third, while system colours have the top bit set and must
 * be resolved before they give real red, green and blue values.
 */
#include "vcl/Exceptions.h"
#include "vcl/Graphics.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(GraphicsTest, ColourLayoutIsBlueGreenRed)
{
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x563412);
    EXPECT_EQ(clRed, RGB(255, 0, 0));
    EXPECT_EQ(clBlue, RGB(0, 0, 255));
    EXPECT_EQ(GetRValue(clOlive), 0x80);
    EXPECT_EQ(GetGValue(clOlive), 0x80);
    EXPECT_EQ(GetBValue(clOlive), 0);
    EXPECT_EQ(GetBValue(clSkyBlue), 0xF0);
    EXPECT_EQ(TColor(0x8000000F), clBtnFace);
    EXPECT_LT(clBtnFace, 0); // system colours are negative, as in Delphi
}

TEST(GraphicsTest, QtConversions)
{
    struct Case
    {
        TColor color;
        QColor qt;
    };
    const Case cases[] = {
        {clRed, QColor(255, 0, 0)},         {clYellow, QColor(255, 255, 0)},   {clCream, QColor(255, 251, 240)},
        {RGB(1, 2, 3), QColor(1, 2, 3)},    {clWindow, QColor(255, 255, 255)}, {clWindowText, QColor(0, 0, 0)},
        {clBtnFace, QColor(240, 240, 240)}, {clInfoBk, QColor(255, 255, 225)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TColorToQColor(c.color), c.qt) << ColorToString(c.color).toStdString();
        // A system colour comes back as the plain colour it resolves to, so the expected side goes
        // through ColorToRGB first.
        EXPECT_EQ(QColorToTColor(c.qt), ColorToRGB(c.color)) << ColorToString(c.color).toStdString();
    }
    EXPECT_FALSE(TColorToQColor(clNone).isValid());
    EXPECT_FALSE(TColorToQColor(clDefault).isValid());
    // clNone and clDefault both give an invalid QColor, but the way back yields clNone only.
    EXPECT_EQ(QColorToTColor(QColor()), clNone);
    EXPECT_EQ(ColorToRGB(clNone), clNone);
}

TEST(GraphicsTest, ColorToStringAndBack)
{
    struct Case
    {
        TColor color;
        const char* text;
    };
    // Colours without a name are written as eight hex digits with blue before red, so RGB(1, 2, 3)
    // gives $00030201.
    const Case cases[] = {
        {clBlack, "clBlack"},
        {clRed, "clRed"},
        {clMoneyGreen, "clMoneyGreen"},
        {clBtnFace, "clBtnFace"},
        {clGrayText, "clGrayText"},
        {clNone, "clNone"},
        {clDefault, "clDefault"},
        {RGB(1, 2, 3), "$00030201"},
        {TColor(0x80000063), "$80000063"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorToString(c.color), QString::fromLatin1(c.text));
        EXPECT_EQ(StringToColor(QString::fromLatin1(c.text)), c.color) << c.text;
    }
    EXPECT_EQ(StringToColor(QStringLiteral("CLRED")), clRed);
    // Decimal text is accepted too: 255 fills only the lowest byte, which is red.
    EXPECT_EQ(StringToColor(QStringLiteral("255")), clRed);
    EXPECT_THROW(StringToColor(QStringLiteral("clPink")), EConvertError);
}
