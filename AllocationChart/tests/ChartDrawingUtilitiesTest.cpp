/*
 * Pins down the arithmetic and the pixels of the chart's drawing helpers, and the time axis and
 * colours of the painter settings. Colour functions are compared by value, while fills and frames
 * are painted into a small image and read back at chosen pixels. Each painter lives in an inner
 * block so that it has finished before the image is read. The settings cases need no image: they
 * compare mapped times and returned colours directly.
 */
#include "AllocationChart/uCXSettings.h"
#include "AllocationChart/uChartDrawing.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Red sits in the low byte and blue in the third, so Rgb(0, 0, 255) is 0xFF0000. Each part must be
// 0 to 255, or it spills into its neighbour.
TColor Rgb(int R, int G, int B)
{
    return TColor(R | G << 8 | B << 16);
}

TEST(ChartDrawingUtilities, DarkenAndLightenWorkOnEachChannel)
{
    // Darken stops at 0: 100 at amount 100 would be 100 - 139. Lighten reads the amount as a
    // percentage of the way to 255, so 0 at 18 becomes 45.9, rounded to 46.
    const struct
    {
        TColor In;
        int Amount;
        TColor Darker, Lighter;
    } cases[] = {// c - (c + 255) * amount / 255: 255 - 510 * 18 / 255 = 219
                 {Rgb(255, 255, 255), 18, Rgb(219, 219, 219), Rgb(255, 255, 255)},
                 {Rgb(0, 0, 255), 18, Rgb(0, 0, 219), Rgb(46, 46, 255)},
                 {Rgb(100, 0, 200), 100, Rgb(0, 0, 22), Rgb(255, 255, 255)},
                 {Rgb(10, 20, 30), 0, Rgb(10, 20, 30), Rgb(10, 20, 30)}};
    for (const auto& c : cases) {
        EXPECT_EQ(Darken(c.In, c.Amount), c.Darker) << c.In << "/" << c.Amount;
        EXPECT_EQ(Lighten(c.In, c.Amount), c.Lighter) << c.In << "/" << c.Amount;
    }
    EXPECT_EQ(Lighten(Rgb(0, 0, 0), 50), Rgb(128, 128, 128));
    EXPECT_EQ(Lighten(Rgb(0, 0, 0), 150), Rgb(255, 255, 255)) << "at most 100 per cent";
}

TEST(ChartDrawingUtilities, GradientsRunFromTheFirstColourToTheSecond)
{
    QImage image(20, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        EXPECT_TRUE(GradientRect(&painter, QRect(0, 0, 10, 40), Rgb(255, 0, 0), Rgb(0, 0, 255), false, false, false));
        EXPECT_TRUE(GlassRect(&painter, QRect(10, 0, 10, 40), Rgb(255, 0, 0), Rgb(0, 0, 255), false, false, false));
        // Green is used nowhere else in this image, so the low green checked at row 10 proves that
        // the refused call painted nothing.
        EXPECT_FALSE(GlassRect(&painter, QRect(10, 0, 10, 40), Rgb(0, 255, 0), Rgb(0, 255, 0), false, false, true))
            << "a glass fill is vertical only";
    }
    EXPECT_GT(qRed(image.pixel(5, 0)), 240);
    EXPECT_GT(qBlue(image.pixel(5, 39)), 240);
    // Glass: red at both ends, blue in the middle; the horizontal call drew nothing.
    EXPECT_GT(qRed(image.pixel(15, 0)), 240);
    EXPECT_GT(qBlue(image.pixel(15, 19)), 200);
    EXPECT_GT(qRed(image.pixel(15, 39)), 200);
    EXPECT_LT(qGreen(image.pixel(15, 10)), 50);
}

TEST(ChartDrawingUtilities, FramesAndBlendedFillsLeaveTheBrushAsItWas)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setBrush(QColor(Qt::green));
        FrameRect3D(&painter, QRect(0, 0, 10, 10), Rgb(166, 166, 166), Rgb(0, 0, 0), 2, false);
        // Blue at 128 of 255 over white leaves about 127 of the red, while the blue channel stays
        // at 255.
        FillRectEx(&painter, QRect(10, 10, 10, 10), Rgb(0, 0, 255), nullptr, true, 128);
        EXPECT_EQ(painter.brush().color(), QColor(Qt::green));
        FillRectEx(&painter, QRect(10, 0, 10, 10), -1, nullptr, false, 255);
    }
    EXPECT_EQ(QColor(image.pixel(0, 5)), QColor(166, 166, 166));
    EXPECT_EQ(QColor(image.pixel(1, 5)), QColor(166, 166, 166));
    EXPECT_EQ(QColor(image.pixel(9, 5)), QColor(0, 0, 0));
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(Qt::white)) << "inside the frame";
    const QColor blended(image.pixel(15, 15));
    EXPECT_NEAR(blended.red(), 127, 2);
    EXPECT_EQ(blended.blue(), 255);
    EXPECT_EQ(QColor(image.pixel(15, 5)), QColor(Qt::green)) << "-1 takes the painter's brush";
}

TEST(ChartPainterSettings, TheWorkingWindowFillsTheDayOnTheAxis)
{
    // The axis day covers 07:00 to 19:00, twelve hours: 13:00 maps to 6/12 and 10:00 to 3/12.
    // Times outside are held at the nearer edge, so 06:00 lands on the day's start and 22:00 on
    // its end.
    TCXSettings settings; // 08:00 to 18:00 with an hour before and after
    const double day = 46000;
    const struct
    {
        double Time, Axis;
    } cases[] = {{day + 7.0 / 24, day},        {day + 6.0 / 24, day},        {day + 19.0 / 24, day + 1},
                 {day + 22.0 / 24, day + 1},   {day + 13.0 / 24, day + 0.5}, {day + 10.0 / 24, day + 0.25}};
    for (const auto& c : cases)
        EXPECT_NEAR(settings.MapTime(TDateTime(c.Time)).Value(), c.Axis, 1e-9) << (c.Time - day) * 24;
    settings.ProportionalDay = true;
    EXPECT_DOUBLE_EQ(settings.MapTime(TDateTime(day + 7.0 / 24)).Value(), day + 7.0 / 24);
}

TEST(ChartPainterSettings, TheRegistrationTakesThePriorityColour)
{
    const struct
    {
        int Priority;
        TColor Colour;
    } cases[] = {{100, clNone}, {120, Rgb(192, 255, 192)}, {-5, Rgb(255, 192, 192)}, {50, Rgb(255, 255, 128)},
                 {2000000, clBlue}};
    for (const auto& c : cases)
        EXPECT_EQ(TCXSettings::PriorityColour(c.Priority, clNone), c.Colour) << c.Priority;
    EXPECT_EQ(TCXSettings::StatusColour(3), Rgb(128, 255, 255));
    EXPECT_EQ(TCXSettings::StatusColour(12), clBlack);
    // DayOfWeek counts from 1 on Sunday, so the expression steps back to the Sunday of that week:
    // 46000 - 3 + 1 = 45998.
    EXPECT_EQ(TCXSettings().WeekdayBackground(TDateTime(46000 - DayOfWeek(TDateTime(46000)) + 1)), Rgb(113, 183, 113));
}

} // namespace
